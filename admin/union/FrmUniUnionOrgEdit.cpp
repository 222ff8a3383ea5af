#include "admin/union/FrmUniUnionOrgEdit.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/NamedDataSet.h"
#include "admin/common/forms/ActionTable.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/forms/PostFeedback.h"
#include "admin/common/forms/RecordDeclaration.h"
#include "admin/common/forms/RecordDialogBody.h"
#include "admin/common/forms/RecordForm.h"
#include "admin/common/server/BusinessPost.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/ImageComboBox.h"
#include "admin/union/UnionFields.h"

#include <QLineEdit>
#include <QToolButton>

namespace F = UniOrgField;

namespace {

const char* const kTypeBox = "ed_orgtype";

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

// A row passes only when last_operate is known to differ from 'D'; in SQL a null there fails the
// comparison too. TFrmUniUnionOrgNew uses the same statement, so a change here alters both
// dialogs.
QString TFrmUniUnionOrgEdit::OrgTypeSql(const QString& unionId)
{
    return QStringLiteral(" select * from uni_org_type where last_operate <> 'D' and union_ID = ")
           + QuotedStr(unionId);
}

// The member's row, in post order: the server takes the ids; the rest goes to the opener's
// list only.
RecordDeclaration TFrmUniUnionOrgEdit::Declaration() const
{
    const auto text = [](const QString& field, int size) {
        return FieldDef{field, FieldType::String, size};
    };
    // The roles and the remark belong to the member type: shown, never edited.
    const auto role = [&text](RecordField check) {
        return RecordColumn::shown(text(check.field, 1), check.readOnly()).notPosted();
    };
    return RecordDeclaration(
        {},
        {RecordColumn::held(text(UniUnionField::UnionId, 24), [this] { return UnionId; }),
         RecordColumn::held(text(F::OrgId, 24), [this] { return OrgId; }),
         RecordColumn::held(text(F::OrgCode, 24), [this] { return OrgCode; }).notPosted(),
         RecordColumn::shown(
             text(F::OrgName, 250),
             RecordField::picker(QStringLiteral("机构名称："), "edOrgName", F::OrgName)
                 .maxLength(250))
             .notPosted(),
         // The box stores no field: with no types it shows no item, yet the type stays.
         RecordColumn::shown(text(F::OrgTypeId, 24),
                             RecordField::combo(QStringLiteral("成员类型："), kTypeBox, {}))
             .postedAs([this] { return OrgTypeId; }),
         RecordColumn::held(text(F::OrgTypeName, 100), [this] { return OrgTypeName(); })
             .notPosted(),
         role(RecordField::check(QStringLiteral("买方"), "ckBuy", F::BuyerFlag)
                  .labelled(QStringLiteral("成员角色："))),
         role(RecordField::check(QStringLiteral("卖方"), "ckSale", F::SalerFlag).besidePrevious()),
         role(RecordField::check(QStringLiteral("配送"), "ckSend", F::SenderFlag).besidePrevious()),
         role(RecordField::check(QStringLiteral("管理"), "ckAdmin", F::AdminFlag).besidePrevious()),
         RecordColumn::shown(text(F::Remark, 500), RecordField::memo(QStringLiteral("备    注："),
                                                                     "memoRemark", F::Remark)
                                                       .maxLength(500)
                                                       .readOnly())
             .notPosted()});
}

void TFrmUniUnionOrgEdit::StoreInto(ClientDataSet& members) const
{
    Declaration().storeInto(members, *Record);
}

void TFrmUniUnionOrgEdit::buildUi()
{
    cdsOrgType = NamedDataSet("cdsOrgType", this);
    Record = new RecordForm(this, Declaration().editors());
    // The chosen value is taken at once.
    connect(Record->comboBox(kTypeBox), &QComboBox::activated, this, Guarded([this] {
                OrgTypeId = Record->comboBox(kTypeBox)->value();
                ed_orgtypePropertiesCloseUp();
            }));
    LayOutRecordDialog(
        this, *Record, [this] { BtnSaveClick(); }, QMargins(14, 10, 14, 10));
}

void TFrmUniUnionOrgEdit::FormShow()
{
    // Loading waits until the dialog is shown because UnionId is still empty while the constructor
    // runs.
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
    // Blocks the box's signals to the end of the method, so neither emptying, refilling nor
    // reselecting looks like a change to a listener.
    const QSignalBlocker blocker(types);
    types->clear();
    for (cdsOrgType->first(); !cdsOrgType->eof(); cdsOrgType->next())
        types->addValueItem(cdsOrgType->asString(QStringLiteral("org_type_name")),
                            cdsOrgType->asString(QStringLiteral("org_type_id")));
    cdsOrgType->first();
    // Clearing the box dropped its selection; OrgTypeId still holds the id and selects the item
    // again among the new ones.
    types->setValue(OrgTypeId);
}

// Relies on locate making the matching row current, since load reads the current row. With no
// types, or an id not among them, the boxes keep what they showed.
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
    post.addRow(Declaration().postRow(*Record));
    const std::optional<PostResults> results = SendShowingFailure(post);
    if (!results)
        return;
    if (results->succeeded())
        accept();
    else
        ShowInfoBox(QStringLiteral("保存失败！"), QStringLiteral("提示"));
}
