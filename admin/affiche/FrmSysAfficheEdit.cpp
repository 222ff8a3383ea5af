/*
 * Edits one announcement and posts it. Declaration() describes the record once: its editors build
 * the boxes, and its columns build both the posted row and the row appended to the opener's list.
 * A save goes from ActionSaveExecute through the required check to save(), which either appends
 * the row and clears the boxes or closes the dialog as accepted. The opener has to set Mode,
 * DataSet and AfficheId before exec(), because they decide which of the two happens and whether
 * the post names an existing announcement.
 */
#include "admin/affiche/FrmSysAfficheEdit.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/ActionTable.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/forms/MessageBoxes.h"
#include "admin/common/forms/PostFeedback.h"
#include "admin/common/forms/RecordDeclaration.h"
#include "admin/common/server/BusinessPost.h"
#include "admin/common/server/RunParam.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/DateEdit.h"
#include "admin/common/views/ImageComboBox.h"

#include <QDate>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <exception>

namespace {

// These names are also the keys by which Record finds its editors, as in
// Record->comboBox(kUnionId), not only the column names of the post.
const QString kId = QStringLiteral("ID");
const QString kStart = QStringLiteral("START_DATE");
const QString kEnd = QStringLiteral("END_DATE");
const QString kTitle = QStringLiteral("AFFICHE_TITLE");
const QString kContent = QStringLiteral("AFFICHE_CONTENT");
const QString kUnionId = QStringLiteral("UNION_ID");
const QString kPublic = QStringLiteral("PUBLIC_FLAG");
const QString kBuyer = QStringLiteral("BUYER_FLAG");
const QString kSaler = QStringLiteral("SALER_FLAG");

const PostAnswers kSaveAnswers{{QStringLiteral("0"), MessageKind::Warning,
                                QStringLiteral("保存数据失败！"), QStringLiteral("警告")}};

} // namespace

TFrmSysAfficheEdit::TFrmSysAfficheEdit(QWidget* parent)
    : TBaseDialog(parent, QStringLiteral("公告维护"), QSize(460, 245))
{
    buildUi();
}

TFrmSysAfficheEdit::~TFrmSysAfficheEdit() = default;

// The inner select picks the user's memberships not marked 'D', and the join adds the group names.
// The pieces are joined as they stand, so the leading spaces are needed to keep the keywords apart
// from the quoted id.
QString TFrmSysAfficheEdit::UnionSql(const QString& userId)
{
    return QStringLiteral(" SELECT B.UNION_ID, B.UNION_NAME    FROM (SELECT UNION_ID "
                          "           FROM UNI_USER_UNION           WHERE USER_ID = ")
           + QuotedStr(userId) + QStringLiteral("            AND LAST_OPERATE <> 'D') A, ")
           + QStringLiteral("        UNI_UNION B ")
           + QStringLiteral("  WHERE A.UNION_ID = B.UNION_ID ");
}

// The announcement's record. The editors are laid out in their own order; the columns, in
// post order, are also the opener's list's fields (the group name and the creation and
// publication stamps are the list's only, the last user the post's only).
RecordDeclaration TFrmSysAfficheEdit::Declaration() const
{
    const auto warn = MessageKind::Warning;
    const auto text = [](const QString& name, int size) {
        return FieldDef{name, FieldType::String, size};
    };
    const auto when = [](const QString& name) { return FieldDef{name, FieldType::DateTime, 0}; };
    // The closure keeps only the pointer, so the argument must outlive the declaration; string
    // literals do.
    const auto fixed = [](const char* value) {
        return [value] { return QString::fromLatin1(value); };
    };
    // Typed columns take their value from the editor of the same field, held ones from their
    // function. The declaration is built anew for each post and append, so the user and AfficheId
    // are read as they are at that moment. Title and content limits appear twice, in the editor
    // (50 and 500) and in the column, and have to change together. ENABLE_FLAG is held at "0",
    // which makes each save an unpublished one.
    return RecordDeclaration(
        {RecordField::date(QStringLiteral("开始时间"), "edStart", kStart)
             .required(QStringLiteral("起始时间不能为空！"), warn),
         RecordField::date(QStringLiteral("结束时间"), "edEnd", kEnd).besidePrevious(),
         RecordField::line(QStringLiteral("公告标题"), "edTitle", kTitle)
             .maxLength(50)
             .required(QStringLiteral("请输入公告标题！"), warn),
         RecordField::memo(QStringLiteral("公告内容"), "edAff", kContent)
             .maxLength(500)
             .required(QStringLiteral("请输入公告内容！"), warn),
         RecordField::check(QStringLiteral("公开标示"), "edPublic", kPublic),
         RecordField::check(QStringLiteral("买方标示"), "edBuyer", kBuyer).besidePrevious(),
         RecordField::check(QStringLiteral("卖方标示"), "edSaler", kSaler).besidePrevious(),
         RecordField::combo(QStringLiteral("接收集团"), "edUnion", kUnionId)
             .required(QStringLiteral("请选择接收公告的集团！"), warn)},
        {
            RecordColumn::held(text(kId, 10), [this] { return AfficheId; }),
            RecordColumn::typed(when(kStart)),
            RecordColumn::typed(when(kEnd)),
            RecordColumn::held(text(QStringLiteral("AFFICHE_TYPE"), 1), fixed("1")),
            RecordColumn::typed(text(kTitle, 50)),
            RecordColumn::typed(text(kContent, 500)),
            RecordColumn::typed(text(kUnionId, 10)),
            RecordColumn::held(text(QStringLiteral("UNION_NAME"), 50),
                               [this] { return UnionName(); })
                .notPosted(),
            RecordColumn::typed(text(kPublic, 1)),
            RecordColumn::typed(text(kSaler, 1)),
            RecordColumn::typed(text(kBuyer, 1)),
            RecordColumn::held(text(QStringLiteral("LAST_USER_ID"), 20),
                               [] { return RunParam.UserId; })
                .notListed(),
            RecordColumn::held(text(QStringLiteral("LAST_USER"), 50),
                               [] { return RunParam.UserName; })
                .notListed(),
            RecordColumn::held(text(QStringLiteral("ENABLE_FLAG"), 1), fixed("0")),
            RecordColumn::held(when(QStringLiteral("CREATE_DATE")),
                               [] { return QDate::currentDate(); })
                .notPosted(),
            RecordColumn::listedEmpty(when(QStringLiteral("CHECK_DATE"))),
            RecordColumn::listedEmpty(text(QStringLiteral("CHECK_USER"), 20)),
            RecordColumn::held(text(QStringLiteral("CREATE_USER"), 50),
                               [] { return RunParam.UserName; })
                .notPosted(),
        });
}

void TFrmSysAfficheEdit::buildUi()
{
    // Only the editor half is used here. Record must exist before the lines below, which fetch
    // single editors from it.
    Record = new RecordForm(this, Declaration().editors());
    for (const char* name : {"edStart", "edEnd"})
        Record->editor(QLatin1String(name))->setFixedWidth(105);
    Record->editor(kContent)->setMinimumSize(337, 87);

    BtnSave = PlainButton(QStringLiteral("保存"), QStringLiteral("BtnSave"), this);
    btnCancel = PlainButton(QStringLiteral("返回"), QStringLiteral("btnCancel"), this);
    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 10);
    layout->addLayout(Record->layout(), 1);
    layout->addWidget(bevel);
    layout->addLayout(ButtonBar({BtnSave}, {btnCancel}));

    connect(BtnSave, &QPushButton::clicked, this, Guarded([this] { ActionSaveExecute(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Puts off reading the group list until the operator opens the chooser, so an edit that keeps
    // its group costs no query.
    connect(Record->comboBox(kUnionId), &ImageComboBox::popupAboutToShow, this,
            Guarded([this] { edUnionPropertiesInitPopup(); }));
    // The form sees every key before its controls.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

// Sees the keys of the child widgets that existed at the end of buildUi; a widget created later
// would need the filter installed separately.
bool TFrmSysAfficheEdit::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    // The group list's own pop-up keeps Enter and Escape.
    if (event->type() != QEvent::KeyPress || !widget || widget->window() != this)
        return TBaseDialog::eventFilter(watched, event);
    if (IsEnterKey(event)) {
        // Enter moves to the next control instead of saving. This holds for the content box and
        // the buttons as well, where Enter neither breaks the line nor presses the button.
        focusNextChild();
        return true;
    }
    // The cast is valid because events other than KeyPress have already left above.
    if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        btnCancel->click();
        return true;
    }
    return TBaseDialog::eventFilter(watched, event);
}

// Only a new announcement starts with cleared boxes; in the other mode the opener has filled them
// before exec() and clearing would lose the record.
void TFrmSysAfficheEdit::FormShow()
{
    if (Mode == RecordMode::Insert)
        ClearEditors();
    focusStart();
}

void TFrmSysAfficheEdit::focusStart()
{
    DateEdit* start = Record->dateEdit(kStart);
    FocusIfShown(start);
    // With the whole date selected, typing replaces it at once.
    start->selectAll();
}

void TFrmSysAfficheEdit::ClearEditors()
{
    Record->clearAll();
    focusStart();
}

// Resets m_unionsRead as well. Otherwise the chooser would stay at this one item instead of
// reading the full list on its next opening.
void TFrmSysAfficheEdit::SetUnionDefault(const QString& unionId, const QString& unionName)
{
    ImageComboBox* combo = Record->comboBox(kUnionId);
    combo->clear();
    combo->addValueItem(unionName, unionId);
    combo->setCurrentIndex(0);
    m_unionsRead = false;
}

QString TFrmSysAfficheEdit::UnionName() const
{
    return Record->comboBox(kUnionId)->currentText().trimmed();
}

// Read once per dialog; an empty answer is asked again at the next opening.
void TFrmSysAfficheEdit::edUnionPropertiesInitPopup()
{
    if (m_unionsRead)
        return;
    try {
        ClientDataSet groups;
        SoapCtrl->SQLQuery(UnionSql(RunParam.UserId), 0, 0, &groups, 2);
        // Returns before the chooser is touched, so the opener's default item survives an empty
        // answer.
        if (!HasRows(&groups))
            return;
        ImageComboBox* combo = Record->comboBox(kUnionId);
        // clear() drops the selection along with the items, so the chosen id is kept and set again
        // once the list is filled. The comparison is by id, not by position.
        const QString chosen = combo->value();
        combo->clear();
        for (groups.first(); !groups.eof(); groups.next())
            combo->addValueItem(groups.asString(QStringLiteral("UNION_NAME")),
                                groups.asString(kUnionId));
        combo->setValue(chosen);
        // Set only after the list has been filled; a query that throws leaves it false, and the
        // next opening tries again.
        m_unionsRead = true;
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()), QStringLiteral("错误"));
    }
}

void TFrmSysAfficheEdit::ActionSaveExecute()
{
    // Keeps a second click from posting the same announcement while the first post is running. The
    // guard enables the button again on each way out, including a failed check.
    BtnSave->setEnabled(false);
    const auto done = qScopeGuard([this] { BtnSave->setEnabled(true); });
    if (!Record->checkRequired())
        return;
    // A failed post or append is the operator's to read; the boxes keep their contents.
    RunShowingFailure([this] { save(); });
}

void TFrmSysAfficheEdit::save()
{
    // No audit fields are requested here because Declaration() already posts LAST_USER_ID and
    // LAST_USER as columns.
    BusinessPost post(QStringLiteral("com.notic.NoticManager"), QStringLiteral("insertUpdateNotic"),
                      {});
    post.addRow(Declaration().postRow(*Record));
    const PostResults results = post.send();
    if (ShowPostAnswer(kSaveAnswers, results.code()) || !results.succeeded())
        return;
    // Both conditions are needed: an insert without a list to append to closes the dialog after
    // one save, as an edit does.
    if (Mode == RecordMode::Insert && DataSet) {
        // The server assigns the id and returns it in the first result row. AfficheId itself stays
        // empty, so the next save is a new announcement again.
        appendToDataSet(results.value(0, QStringLiteral("ID")));
        ++InsertCount;
        ClearEditors();
        return;
    }
    accept();
}

// Passes the new id explicitly, since the ID column would otherwise take the empty AfficheId. It
// reads the boxes, so it has to run before ClearEditors.
void TFrmSysAfficheEdit::appendToDataSet(const QString& newId)
{
    Declaration().appendTo(*DataSet, *Record, {{kId, newId}});
}
