/*
 * Creates or renames one drug store and keeps the opener's list in step. One declaration of the
 * store's record supplies the name editor, the row posted to the server and the row appended to
 * the opener's data set. ActionSaveExecute checks the name and hands over to Save, which posts and
 * then either clears the dialog for the next store or closes it. The opener sets the public
 * members before showing the dialog, because FormShow reads IsEdit and the post reads the ids.
 */
#include "admin/catalog/FrmTraBuyCatalogEdit.h"

#include "admin/catalog/CatalogFields.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/FieldValue.h"
#include "admin/common/forms/ActionTable.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/forms/MessageBoxes.h"
#include "admin/common/forms/PostFeedback.h"
#include "admin/common/forms/RecordDeclaration.h"
#include "admin/common/forms/RecordForm.h"
#include "admin/common/server/BusinessPost.h"
#include "admin/common/server/RunParam.h"

#include <QAction>
#include <QDateTime>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace F = CatalogField;

namespace {

constexpr int kNameLength = 10;
// Must stay above kSaveAnswers, which copies it: globals of one file are initialised in the order
// of their definitions.
const QString kWarning = QStringLiteral("警告");

const PostAnswers kSaveAnswers{
    {QStringLiteral("0"), MessageKind::Warning, QStringLiteral("保存数据失败！"), kWarning},
    {QStringLiteral("-1"), MessageKind::Warning, QStringLiteral("名称重复，保存失败！"), kWarning}};

} // namespace

TFrmTraBuyCatalogEdit::TFrmTraBuyCatalogEdit(QWidget* parent)
    : TBaseDialog(parent, QStringLiteral("机构药库设置"), QSize(370, 114))
{
    buildUi();
}

TFrmTraBuyCatalogEdit::~TFrmTraBuyCatalogEdit() = default;

// The store's record, in post order. The stamp and the user's name go to the opener's list
// only: the server writes its own.
RecordDeclaration TFrmTraBuyCatalogEdit::Declaration()
{
    // The lambdas fetch their values when called, not when the declaration is made, so buildUi can
    // ask it for the editors while edName is still null.
    return RecordDeclaration(
        {RecordField::line(QStringLiteral("药库名称："), "edName").maxLength(kNameLength)},
        {RecordColumn::held({F::CatalogId, FieldType::String, 10}, [this] { return CatalogId; }),
         RecordColumn::held({F::CatalogName, FieldType::String, 20},
                            [this] { return edName->text().trimmed(); }),
         RecordColumn::held({F::BuyOrgId, FieldType::String, 10}, [this] { return BuyOrgId; }),
         RecordColumn::held({F::LastUpdate, FieldType::DateTime, 0},
                            [] { return FieldValue::wallClock(QDateTime::currentDateTime()); })
             .notPosted(),
         RecordColumn::held({F::LastUser, FieldType::String, 20}, [] {
             return RunParam.UserName;
         }).notPosted()});
}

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
    Record = new RecordForm(this, Declaration().editors());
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

    // The form sees every key before its controls; Escape cancels.
    ClickOnEscape(this, btnCancel);
    // Only widgets that exist by now get the filter, so this stays after the whole layout is
    // built.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void TFrmTraBuyCatalogEdit::FormShow()
{
    // A rename keeps the text already in the editor, selected below so that typing replaces it.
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
    // Enter moves on like Tab and never presses a button.
    if (IsEnterKey(event)) {
        focusNextChild();
        // Passed on, the key would reach QDialog, which clicks its default button on Enter.
        return true;
    }
    return TBaseDialog::eventFilter(watched, event);
}

void TFrmTraBuyCatalogEdit::ActionSaveExecute()
{
    // Trimmed as in Declaration, so the value checked is the value posted; a name of blanks only
    // becomes empty and is refused.
    const QString name = edName->text().trimmed();
    if (name.isEmpty()) {
        ShowWarningBox(QStringLiteral("药库名称不能为空！"), kWarning);
        edName->setFocus();
        return;
    }
    RunShowingFailure([this] { Save(); });
}

void TFrmTraBuyCatalogEdit::Save()
{
    BusinessPost post(kTraBuyCatalogClass, QStringLiteral("insertUpdateBuyCatalog"),
                      {AuditField::LastUserId, AuditField::LastUser});
    post.addRow(Declaration().postRow(*Record));
    const PostResults results = post.send();
    // A failure without an entry in kSaveAnswers is caught by the second test. Either way the
    // dialog stays open with the name as typed.
    if (ShowPostAnswer(kSaveAnswers, results.code()) || !results.succeeded())
        return;
    // A new store saved without a DataSet closes the dialog just like a rename.
    if (!IsEdit && DataSet) {
        // The id comes from the first result row, as a save does not update the CatalogId held
        // here. The append must come before ClearEditors, since the declaration reads the name
        // from edName.
        Declaration().appendTo(*DataSet, *Record, {{F::CatalogId, results.value(0, F::CatalogId)}});
        ClearEditors();
        return;
    }
    accept();
}
