/*
 * Changes the member type of one organisation within a group and posts the choice to the server.
 * The opener sets the ids, the type and the other boxes before showing; on show the group's types
 * are loaded into cdsOrgType, which fills the type box and later supplies the roles and remark of
 * the type the user picks. The chosen type is kept in m_orgTypeValue, apart from the box, so it
 * outlives a refill of the list. Roles and remark are display only and are not posted. The dialog
 * is accepted only when the server answers "1".
 */
#include "admin/union/UniUnionOrgEdit.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/forms/MessageBoxes.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/RunParam.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/ImageComboBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Counted in QString units, so a character outside the basic Unicode plane uses two.
// QPlainTextEdit has no length limit of its own; connectHandlers applies this one.
constexpr int RemarkMaxLength = 500;

QCheckBox* roleBox(const QString& caption, const QString& name, QWidget* parent)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    // Shown for information only: the roles belong to the member type.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without focus the space key cannot toggle the box either, which leaves setChecked as the way
    // to change it.
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

QLabel* rowLabel(const QString& caption, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace

TFrmUniUnionOrgEdit::TFrmUniUnionOrgEdit(QWidget* parent) : TBaseDialog(parent)
{
    // Must come first: connectHandlers and the setters use the widgets without null checks.
    buildUi();
    connectHandlers();
    ApplyUniformStyle(this);
}

TFrmUniUnionOrgEdit::~TFrmUniUnionOrgEdit() = default;

void TFrmUniUnionOrgEdit::setOrgName(const QString& text) { edOrgName->setText(text); }
QString TFrmUniUnionOrgEdit::orgName() const { return edOrgName->text(); }

// Can be called before the types are loaded. The box may then have no matching item, but the value
// is kept and LoadOrgTypes selects it once the list is filled.
void TFrmUniUnionOrgEdit::setOrgTypeId(const QString& value)
{
    m_orgTypeValue = value;
    ed_orgtype->setValue(value);
}

QString TFrmUniUnionOrgEdit::orgTypeId() const { return m_orgTypeValue; }
// Comes from the box, while orgTypeId comes from m_orgTypeValue, so the two can differ when the
// group's list lacks the stored type.
QString TFrmUniUnionOrgEdit::orgTypeName() const { return ed_orgtype->currentText(); }
void TFrmUniUnionOrgEdit::setBuyer(bool checked) { ckBuy->setChecked(checked); }
bool TFrmUniUnionOrgEdit::buyer() const { return ckBuy->isChecked(); }
void TFrmUniUnionOrgEdit::setSaler(bool checked) { ckSale->setChecked(checked); }
bool TFrmUniUnionOrgEdit::saler() const { return ckSale->isChecked(); }
void TFrmUniUnionOrgEdit::setSender(bool checked) { ckSend->setChecked(checked); }
bool TFrmUniUnionOrgEdit::sender() const { return ckSend->isChecked(); }
void TFrmUniUnionOrgEdit::setAdmin(bool checked) { ckAdmin->setChecked(checked); }
bool TFrmUniUnionOrgEdit::admin() const { return ckAdmin->isChecked(); }
void TFrmUniUnionOrgEdit::setRemark(const QString& text) { memoRemark->setPlainText(text); }
QString TFrmUniUnionOrgEdit::remark() const { return memoRemark->toPlainText(); }

// Types marked 'D' are left out. In SQL a comparison with null is not true, so a row with a null
// last_operate is not returned either.
QString TFrmUniUnionOrgEdit::OrgTypeSql(const QString& unionId)
{
    return QStringLiteral(" select * from uni_org_type where last_operate <> 'D' and union_ID = ")
           + QuotedStr(unionId);
}

void TFrmUniUnionOrgEdit::buildUi()
{
    setWindowTitle(QStringLiteral("成员维护"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(343, 198);

    // Owned by the dialog as its parent, like the widgets, which is why the destructor has nothing
    // to delete.
    cdsOrgType = new ClientDataSet(this);
    cdsOrgType->setObjectName(QStringLiteral("cdsOrgType"));

    auto* nameBox = new QWidget(this);
    auto* nameRow = new QHBoxLayout(nameBox);
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->setSpacing(0);
    edOrgName = new QLineEdit(nameBox);
    edOrgName->setObjectName(QStringLiteral("edOrgName"));
    edOrgName->setMaxLength(250);
    edOrgNameButton = new QToolButton(nameBox);
    edOrgNameButton->setObjectName(QStringLiteral("edOrgNameButton"));
    edOrgNameButton->setText(QStringLiteral("选择"));
    nameRow->addWidget(edOrgName, 1);
    nameRow->addWidget(edOrgNameButton);

    ed_orgtype = new ImageComboBox(this);
    ed_orgtype->setObjectName(QStringLiteral("ed_orgtype"));
    memoRemark = new QPlainTextEdit(this);
    memoRemark->setObjectName(QStringLiteral("memoRemark"));
    memoRemark->setReadOnly(true);
    memoRemark->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoRemark->setTabChangesFocus(true);

    auto* rows = new QGridLayout;
    rows->setVerticalSpacing(6);
    rows->addWidget(rowLabel(QStringLiteral("机构名称："), this), 0, 0);
    rows->addWidget(nameBox, 0, 1);
    rows->addWidget(rowLabel(QStringLiteral("成员类型："), this), 1, 0);
    rows->addWidget(ed_orgtype, 1, 1);
    rows->addWidget(rowLabel(QStringLiteral("成员角色："), this), 2, 0);
    rows->addWidget(buildRoles(), 2, 1);
    auto* remarkLabel = rowLabel(QStringLiteral("备    注："), this);
    remarkLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    rows->addWidget(remarkLabel, 3, 0);
    rows->addWidget(memoRemark, 3, 1);
    // The remark row takes the spare height, so the rows above keep their natural size.
    rows->setRowStretch(3, 1);

    BtnSave = PlainButton(QStringLiteral("保存"), QStringLiteral("BtnSave"), this);
    BtnClose = PlainButton(QStringLiteral("返回"), QStringLiteral("BtnClose"), this);
    QHBoxLayout* buttons = ButtonBar({BtnSave}, {BtnClose});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->addLayout(rows, 1);
    layout->addLayout(buttons);
}

// Sets the four role pointers as well as building the row, so it has to run before a role setter
// or getter is used.
QWidget* TFrmUniUnionOrgEdit::buildRoles()
{
    auto* roles = new QWidget(this);
    auto* row = new QHBoxLayout(roles);
    row->setContentsMargins(0, 0, 0, 0);
    ckBuy = roleBox(QStringLiteral("买方"), QStringLiteral("ckBuy"), roles);
    ckSale = roleBox(QStringLiteral("卖方"), QStringLiteral("ckSale"), roles);
    ckSend = roleBox(QStringLiteral("配送"), QStringLiteral("ckSend"), roles);
    ckAdmin = roleBox(QStringLiteral("管理"), QStringLiteral("ckAdmin"), roles);
    for (QCheckBox* box : {ckBuy, ckSale, ckSend, ckAdmin})
        row->addWidget(box);
    row->addStretch(1);
    return roles;
}

void TFrmUniUnionOrgEdit::connectHandlers()
{
    connect(BtnSave, &QPushButton::clicked, this, Guarded([this] { BtnSaveClick(); }));
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Qt sends activated for a choice made by the user, not for setValue. Presetting or reloading
    // the type therefore leaves the roles and remark given by the opener alone. The value is
    // stored before the roles are looked up.
    connect(ed_orgtype, &QComboBox::activated, this, Guarded([this] {
                m_orgTypeValue = ed_orgtype->value();
                ed_orgtypePropertiesCloseUp();
            }));
    connect(memoRemark, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = memoRemark->toPlainText();
        if (text.size() > RemarkMaxLength) {
            // Setting the shortened text would fire textChanged again, so signals are held back
            // meanwhile. A text of 503 units is cut to its first 500.
            const QSignalBlocker blocker(memoRemark);
            memoRemark->setPlainText(text.left(RemarkMaxLength));
        }
    });
}

// Uses UnionId and the stored type, so the opener must set both before showing the dialog.
void TFrmUniUnionOrgEdit::FormShow()
{
    CentreOnScreen(this);
    // The organisation is fixed; only its member type changes here.
    edOrgName->setReadOnly(true);
    edOrgNameButton->setEnabled(false);
    LoadOrgTypes(UnionId);
}

void TFrmUniUnionOrgEdit::LoadOrgTypes(const QString& unionId)
{
    cdsOrgType->close();
    SoapCtrl->SQLQuery(OrgTypeSql(unionId), 0, 0, cdsOrgType, 2);
    // A group without types leaves the box as it is, and m_orgTypeValue still holds the opener's
    // type for saving.
    if (cdsOrgType->isEmpty())
        return;
    // Clearing and refilling moves the current item; listeners should not take that for a choice.
    const QSignalBlocker blocker(ed_orgtype);
    ed_orgtype->clear();
    for (cdsOrgType->first(); !cdsOrgType->eof(); cdsOrgType->next())
        ed_orgtype->addValueItem(cdsOrgType->asString(QStringLiteral("org_type_name")),
                                 cdsOrgType->asString(QStringLiteral("org_type_id")));
    cdsOrgType->first();
    // Selects the remembered type again after the refill. If the list lacks it, m_orgTypeValue is
    // still unchanged.
    ed_orgtype->setValue(m_orgTypeValue);
}

// Copies the roles and remark of the chosen type from the loaded list. With no list or no matching
// row, the boxes keep what they showed.
void TFrmUniUnionOrgEdit::ed_orgtypePropertiesCloseUp()
{
    if (!cdsOrgType->active() || cdsOrgType->isEmpty())
        return;
    if (!cdsOrgType->locate(QStringLiteral("ORG_TYPE_ID"), {ed_orgtype->value()}))
        return;
    const auto flag = [this](const char* field) {
        // Only the exact text "1" ticks a box; "0" or an empty text clears it.
        return cdsOrgType->asString(QLatin1String(field)) == QLatin1String("1");
    };
    ckBuy->setChecked(flag("BUYER_FLAG"));
    ckSale->setChecked(flag("SALER_FLAG"));
    ckSend->setChecked(flag("SENDER_FLAG"));
    ckAdmin->setChecked(flag("ADMIN_FLAG"));
    memoRemark->setPlainText(cdsOrgType->asString(QStringLiteral("REMARK")));
}

// A server error is shown here and the dialog stays open with its values. Other exceptions pass on
// to the Guarded wrapper in connectHandlers.
void TFrmUniUnionOrgEdit::BtnSaveClick()
{
    try {
        postMember();
    } catch (const ServerError& error) {
        ShowInfoBox(error.message(), QStringLiteral("提示"));
    }
}

void TFrmUniUnionOrgEdit::postMember()
{
    TSoapParamsList* send = SoapCtrl->SendList;
    // SendList belongs to the shared SoapCtrl, so rows from an earlier post must be removed first.
    // One row is then built between NewParams and PostParams.
    send->Clear();
    send->NewParams();
    send->AddParam(QStringLiteral("UNION_ID"), UnionId);
    send->AddParam(QStringLiteral("ORG_ID"), OrgId);
    // Taken from the stored value, not the box, so a type missing from the list is posted as the
    // opener gave it.
    send->AddParam(QStringLiteral("ORG_TYPE_ID"), m_orgTypeValue);
    send->AddParam(QStringLiteral("LAST_USER"), RunParam.UserName);
    send->AddParam(QStringLiteral("LOG_USER_ID"), RunParam.UserId);
    send->AddParam(QStringLiteral("LOG_USER_NAME"), RunParam.UserName);
    send->PostParams();
    SoapCtrl->PostDataList(QStringLiteral("com.business.admin.UniUnionOrg"),
                           QStringLiteral("insert_update_UniUnionOrg"), send, SoapCtrl->ResultList);
    // Any answer other than "1" keeps the dialog open, so the user can try again or leave with
    // BtnClose.
    if (SoapCtrl->GetResultCode(0) == QLatin1String("1"))
        accept();
    else
        ShowInfoBox(QStringLiteral("保存失败！"), QStringLiteral("提示"));
}
