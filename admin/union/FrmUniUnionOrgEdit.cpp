#include "admin/union/FrmUniUnionOrgEdit.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/ActionTable.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/forms/PostFeedback.h"
#include "admin/common/forms/RecordForm.h"
#include "admin/common/server/BusinessPost.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/ImageComboBox.h"
#include "admin/union/UnionFields.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace F = UniOrgField;

namespace {

const char* const kTypeBox = "ed_orgtype";

QList<RecordField> memberEditors()
{
    return {
        RecordField::picker(QStringLiteral("机构名称："), "edOrgName", F::OrgName).maxLength(250),
        RecordField::combo(QStringLiteral("成员类型："), kTypeBox, {}),
        // The roles and the remark belong to the member type: shown, never edited.
        RecordField::check(QStringLiteral("买方"), "ckBuy", F::BuyerFlag)
            .labelled(QStringLiteral("成员角色："))
            .readOnly(),
        RecordField::check(QStringLiteral("卖方"), "ckSale", F::SalerFlag)
            .besidePrevious()
            .readOnly(),
        RecordField::check(QStringLiteral("配送"), "ckSend", F::SenderFlag)
            .besidePrevious()
            .readOnly(),
        RecordField::check(QStringLiteral("管理"), "ckAdmin", F::AdminFlag)
            .besidePrevious()
            .readOnly(),
        RecordField::memo(QStringLiteral("备    注："), "memoRemark", F::Remark)
            .maxLength(500)
            .readOnly()};
}

} // namespace

TFrmUniUnionOrgEdit::TFrmUniUnionOrgEdit(QWidget* parent)
    : TBaseDialog(parent, QStringLiteral("成员维护"), QSize(343, 198))
{
    buildUi();
}

TFrmUniUnionOrgEdit::~TFrmUniUnionOrgEdit() = default;

QString TFrmUniUnionOrgEdit::OrgTypeName() const
{
    return Record->comboBox(kTypeBox)->currentText();
}

QString TFrmUniUnionOrgEdit::OrgTypeSql(const QString& unionId)
{
    return QStringLiteral(" select * from uni_org_type where last_operate <> 'D' and union_ID = ")
           + QuotedStr(unionId);
}

void TFrmUniUnionOrgEdit::buildUi()
{
    cdsOrgType = new ClientDataSet(this);
    cdsOrgType->setObjectName(QStringLiteral("cdsOrgType"));
    Record = new RecordForm(this, memberEditors());
    // The chosen value is taken at once.
    connect(Record->comboBox(kTypeBox), &QComboBox::activated, this, Guarded([this] {
                OrgTypeId = Record->comboBox(kTypeBox)->value();
                ed_orgtypePropertiesCloseUp();
            }));

    auto* BtnSave = PlainButton(QStringLiteral("保存"), QStringLiteral("BtnSave"), this);
    auto* BtnClose = PlainButton(QStringLiteral("返回"), QStringLiteral("BtnClose"), this);
    connect(BtnSave, &QPushButton::clicked, this, Guarded([this] { BtnSaveClick(); }));
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->addLayout(Record->layout(), 1);
    layout->addLayout(ButtonBar({BtnSave}, {BtnClose}));
}

void TFrmUniUnionOrgEdit::FormShow()
{
    LoadOrgTypes(UnionId);
    // The organisation is fixed; only its member type changes here.
    Record->lineEdit(F::OrgName)->setReadOnly(true);
    Record->pickerButton(F::OrgName)->setEnabled(false);
}

void TFrmUniUnionOrgEdit::LoadOrgTypes(const QString& unionId)
{
    cdsOrgType->close();
    SoapCtrl->SQLQuery(OrgTypeSql(unionId), 0, 0, cdsOrgType, 2);
    ImageComboBox* types = Record->comboBox(kTypeBox);
    if (cdsOrgType->isEmpty()) {
        types->setValue(OrgTypeId);
        return;
    }
    const QSignalBlocker blocker(types);
    types->clear();
    for (cdsOrgType->first(); !cdsOrgType->eof(); cdsOrgType->next())
        types->addValueItem(cdsOrgType->asString(QStringLiteral("org_type_name")),
                            cdsOrgType->asString(QStringLiteral("org_type_id")));
    cdsOrgType->first();
    types->setValue(OrgTypeId);
}

void TFrmUniUnionOrgEdit::ed_orgtypePropertiesCloseUp()
{
    if (!HasRows(cdsOrgType) || !cdsOrgType->locate(F::OrgTypeId, {OrgTypeId}))
        return;
    Record->load(*cdsOrgType);
}

void TFrmUniUnionOrgEdit::BtnSaveClick()
{
    BusinessPost post(kUniUnionOrgClass, QStringLiteral("insert_update_UniUnionOrg"),
                      kLastAndLogUser);
    post.addRow(
        {{QStringLiteral("UNION_ID"), UnionId}, {F::OrgId, OrgId}, {F::OrgTypeId, OrgTypeId}});
    const std::optional<PostResults> results = SendShowingFailure(post);
    if (!results)
        return;
    if (results->succeeded())
        accept();
    else
        ShowInfoBox(QStringLiteral("保存失败！"), QStringLiteral("提示"));
}
