#include "admin/catalog/FrmTraBuyCatalogEdit.h"

#include "admin/catalog/CatalogFields.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/FieldValue.h"
#include "admin/common/forms/ActionTable.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/forms/MessageBoxes.h"
#include "admin/common/forms/PostFeedback.h"
#include "admin/common/forms/RecordForm.h"
#include "admin/common/server/BusinessPost.h"
#include "admin/common/server/RunParam.h"

#include <QAction>
#include <QDateTime>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace F = CatalogField;

namespace {

constexpr int kNameLength = 10;
const QString kWarning = QStringLiteral("警告");

const PostAnswers kSaveAnswers{
    {QStringLiteral("0"), MessageKind::Warning, QStringLiteral("保存数据失败！"), kWarning},
    {QStringLiteral("-1"), MessageKind::Warning, QStringLiteral("名称重复，保存失败！"), kWarning}};

// The shape a store row takes when the opener's data set was never loaded.
QList<FieldDef> catalogFields()
{
    return {{F::CatalogId, FieldType::String, 10},
            {F::CatalogName, FieldType::String, 20},
            {F::BuyOrgId, FieldType::String, 10},
            {F::LastUpdate, FieldType::DateTime, 0},
            {F::LastUser, FieldType::String, 20}};
}

} // namespace

TFrmTraBuyCatalogEdit::TFrmTraBuyCatalogEdit(QWidget* parent)
    : TBaseDialog(parent, QStringLiteral("机构药库设置"), QSize(370, 114))
{
    buildUi();
}

TFrmTraBuyCatalogEdit::~TFrmTraBuyCatalogEdit() = default;

void TFrmTraBuyCatalogEdit::buildUi()
{
    using F = TFrmTraBuyCatalogEdit;
    // Off while the save runs, so that it is not posted twice.
    Actions =
        new ActionTable(this, QList<ActionRow<F>>{{"ActionSave",
                                                   QStringLiteral("保存"),
                                                   &F::ActionSaveExecute,
                                                   {ActionPlace::bar("dialog").named("btnSave")},
                                                   nullptr,
                                                   {},
                                                   {},
                                                   true}});
    Record = new RecordForm(
        this, {RecordField::line(QStringLiteral("药库名称："), "edName").maxLength(kNameLength)});
    edName = Record->lineEdit(QStringLiteral("edName"));

    btnCancel = PlainButton(QStringLiteral("取消"), QStringLiteral("btnCancel"), this);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 10);
    layout->addLayout(Record->layout());
    layout->addStretch(1);
    layout->addWidget(bevel);
    layout->addLayout(ButtonBar(Actions->buttons("dialog", this).left, {btnCancel}));

    // The form sees every key before its controls.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void TFrmTraBuyCatalogEdit::FormShow()
{
    if (!IsEdit)
        ClearEditors();
    edName->setFocus();
    edName->selectAll();
}

void TFrmTraBuyCatalogEdit::ClearEditors()
{
    for (QLineEdit* editor : findChildren<QLineEdit*>())
        editor->clear();
    edName->setFocus();
    edName->selectAll();
}

bool TFrmTraBuyCatalogEdit::eventFilter(QObject* watched, QEvent* event)
{
    // Enter moves on like Tab and never presses a button; Escape cancels.
    if (IsEnterKey(event)) {
        focusNextChild();
        return true;
    }
    if (event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        btnCancel->click();
        return true;
    }
    return TBaseDialog::eventFilter(watched, event);
}

void TFrmTraBuyCatalogEdit::ActionSaveExecute()
{
    const QString name = edName->text().trimmed();
    if (name.isEmpty()) {
        ShowWarningBox(QStringLiteral("药库名称不能为空！"), kWarning);
        edName->setFocus();
        return;
    }
    RunShowingFailure([this, &name] { Save(name); });
}

void TFrmTraBuyCatalogEdit::Save(const QString& name)
{
    BusinessPost post(kTraBuyCatalogClass, QStringLiteral("insertUpdateBuyCatalog"),
                      {AuditField::LastUserId, AuditField::LastUser});
    post.addRow({{F::CatalogId, CatalogId}, {F::CatalogName, name}, {F::BuyOrgId, BuyOrgId}});
    const PostResults results = post.send();
    if (ShowPostAnswer(kSaveAnswers, results.code()) || !results.succeeded())
        return;
    if (!IsEdit && DataSet) {
        AppendSaved(results.value(0, F::CatalogId), name);
        ClearEditors();
        return;
    }
    accept();
}

void TFrmTraBuyCatalogEdit::AppendSaved(const QString& catalogId, const QString& name)
{
    if (!DataSet->active())
        DataSet->createDataSet(catalogFields());
    DataSet->append();
    try {
        DataSet->setValue(F::CatalogId, catalogId);
        DataSet->setValue(F::CatalogName, name);
        DataSet->setValue(F::BuyOrgId, BuyOrgId);
        DataSet->setValue(F::LastUpdate, FieldValue::wallClock(QDateTime::currentDateTime()));
        DataSet->setValue(F::LastUser, RunParam.UserName);
        DataSet->post();
    } catch (...) {
        DataSet->cancel(); // no half-filled row is left behind
        throw;
    }
}
