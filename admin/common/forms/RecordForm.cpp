/*
 * Builds a two-column grid of labels and editors from field declarations and moves text between
 * the editors and data sets. The constructor creates an entry for each declaration, and build lays
 * out what makeEditor returns. Later access goes through find and require by object name or field
 * name, and text and setText convert per kind, so load, store and checkRequired deal in strings
 * only. Object names must be unique within a form, because these loops look their own entries up
 * again by name.
 */
#include "admin/common/forms/RecordForm.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/views/DateEdit.h"
#include "admin/common/views/ImageComboBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QToolButton>

#include <stdexcept>

namespace {

RecordField declared(RecordField::Kind kind, const QString& caption, const char* name,
                     const QString& field)
{
    RecordField f;
    f.kind = kind;
    f.caption = caption;
    f.objectName = QString::fromLatin1(name);
    f.field = field;
    return f;
}

// Cuts typed or pasted text to the limit; the cursor stays at the end.
void limitMemo(QPlainTextEdit* memo, int maxLength)
{
    const QString text = memo->toPlainText();
    if (text.size() <= maxLength)
        return;
    // Without the blocker setPlainText would emit textChanged and enter this function again.
    const QSignalBlocker blocker(memo);
    // With a limit of 5, abcdefg becomes abcde. Replacing the text puts the cursor at the start,
    // hence the move afterwards.
    memo->setPlainText(text.left(maxLength));
    memo->moveCursor(QTextCursor::End);
}

} // namespace

RecordField RecordField::line(const QString& caption, const char* name, const QString& field)
{
    return declared(Kind::Line, caption, name, field);
}

RecordField RecordField::memo(const QString& caption, const char* name, const QString& field)
{
    return declared(Kind::Memo, caption, name, field);
}

RecordField RecordField::picker(const QString& caption, const char* name, const QString& field)
{
    return declared(Kind::Picker, caption, name, field);
}

RecordField RecordField::combo(const QString& caption, const char* name, const QString& field,
                               QList<ImageComboItem> items)
{
    RecordField f = declared(Kind::Combo, caption, name, field);
    f.items = std::move(items);
    return f;
}

// The caption stays empty because the text sits on the box itself; build still adds an empty
// label, which keeps the box in the editor column.
RecordField RecordField::check(const QString& text, const char* name, const QString& field)
{
    RecordField f = declared(Kind::Check, QString(), name, field);
    f.checkText = text;
    return f;
}

RecordField RecordField::date(const QString& caption, const char* name, const QString& field)
{
    return declared(Kind::Date, caption, name, field);
}

// The form and its editors are both children of owner; the editors do not belong to the form.
RecordForm::RecordForm(QWidget* owner, QList<RecordField> fields) : QObject(owner)
{
    for (RecordField& field : fields)
        m_entries.append({std::move(field)});
    build(owner);
}

RecordForm::~RecordForm()
{
    // Only a layout that was never added to another is deleted here. One with a parent belongs to
    // that parent and would otherwise be freed twice.
    if (m_layout && !m_layout->parent())
        delete m_layout;
}

void RecordForm::build(QWidget* owner)
{
    m_layout = new QGridLayout;
    m_layout->setHorizontalSpacing(4);
    m_layout->setVerticalSpacing(6);
    QHBoxLayout* sharedRow = nullptr;
    for (Entry& entry : m_entries) {
        QWidget* box = makeEditor(entry, owner);
        const bool checkOnly = entry.decl.kind == RecordField::Kind::Check;
        // A first entry marked sameRow has no row to join and starts its own.
        if (entry.decl.sameRow && sharedRow) {
            if (!entry.decl.caption.isEmpty()) {
                // The last item of a shared row is its stretch, so additions go in front of it.
                // With box and stretch the count is 2: the gap lands at index 1, then the label at
                // 2 and the next box at 3, and the stretch stays last.
                sharedRow->insertSpacing(sharedRow->count() - 1, 12);
                sharedRow->insertWidget(sharedRow->count() - 1,
                                        new QLabel(entry.decl.caption, owner));
            }
            sharedRow->insertWidget(sharedRow->count() - 1, box);
            continue;
        }
        // Read before the label is added, as that raises the count; label and editor must share
        // this row.
        const int row = m_layout->rowCount();
        auto* label = new QLabel(entry.decl.caption, owner);
        if (entry.decl.kind == RecordField::Kind::Memo) {
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            // Memo rows alone get stretch, so they take the dialog's spare height.
            m_layout->setRowStretch(row, 1);
        }
        m_layout->addWidget(label, row, 0);
        // Each row is a box row, so check boxes declared beside it line up after it.
        sharedRow = new QHBoxLayout;
        sharedRow->setContentsMargins(0, 0, 0, 0);
        // A line or memo fills the width and its spacer gets nothing. A check box keeps its
        // natural width and the spacer takes the rest.
        sharedRow->addWidget(box, checkOnly ? 0 : 1);
        sharedRow->addStretch(checkOnly ? 1 : 0);
        m_layout->addLayout(sharedRow, row, 1);
    }
}

// Returns the widget to lay out, while entry.editor holds the one that is read and written. They
// differ only for a picker, whose line sits in a wrapper with its button.
QWidget* RecordForm::makeEditor(Entry& entry, QWidget* owner)
{
    const RecordField& decl = entry.decl;
    QWidget* editor = nullptr;
    QWidget* box = nullptr;
    switch (decl.kind) {
    case RecordField::Kind::Line:
    case RecordField::Kind::Picker: {
        auto* line = new QLineEdit(owner);
        if (decl.maxLen > 0)
            line->setMaxLength(decl.maxLen);
        line->setReadOnly(decl.readOnlyBox);
        // Click focus takes a read-only line out of the tab order but still lets its text be
        // selected and copied.
        if (decl.readOnlyBox)
            line->setFocusPolicy(Qt::ClickFocus);
        editor = box = line;
        if (decl.kind == RecordField::Kind::Picker) {
            box = new QWidget(owner);
            auto* row = new QHBoxLayout(box);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(0);
            line->setParent(box);
            entry.button = new QToolButton(box);
            entry.button->setObjectName(decl.objectName + QStringLiteral("Button"));
            entry.button->setText(QStringLiteral("选择"));
            // Clicking the button leaves the keyboard focus where it was.
            entry.button->setFocusPolicy(Qt::NoFocus);
            row->addWidget(line, 1);
            row->addWidget(entry.button);
        }
        break;
    }
    case RecordField::Kind::Memo: {
        auto* memo = new QPlainTextEdit(owner);
        memo->setTabChangesFocus(true);
        memo->setReadOnly(decl.readOnlyBox);
        // QPlainTextEdit has no length property of its own, so the limit is applied after each
        // change.
        if (decl.maxLen > 0)
            connect(memo, &QPlainTextEdit::textChanged, this,
                    [memo, n = decl.maxLen] { limitMemo(memo, n); });
        editor = box = memo;
        break;
    }
    case RecordField::Kind::Combo: {
        auto* combo = new ImageComboBox(owner);
        for (const ImageComboItem& item : decl.items)
            combo->addValueItem(item.text, item.value);
        // QComboBox selects the first item added by itself; this undoes it, so nothing counts as
        // chosen until a value is set.
        combo->setCurrentIndex(-1);
        editor = box = combo;
        break;
    }
    case RecordField::Kind::Date: {
        auto* date = new DateEdit(owner);
        date->setReadOnly(decl.readOnlyBox);
        editor = box = date;
        break;
    }
    case RecordField::Kind::Check: {
        auto* check = new QCheckBox(decl.checkText, owner);
        // QCheckBox has no read-only mode. Shutting out mouse and focus gives the same effect
        // without the greyed look, and setChecked still works from code.
        if (decl.readOnlyBox) {
            check->setAttribute(Qt::WA_TransparentForMouseEvents);
            check->setFocusPolicy(Qt::NoFocus);
        }
        editor = box = check;
        break;
    }
    }
    editor->setObjectName(decl.objectName);
    entry.editor = editor;
    return box;
}

// Object names match with case, field names without, and the first entry in declaration order
// wins. The test for an empty field keeps an empty key from matching entries that store no field.
const RecordForm::Entry* RecordForm::find(const QString& key) const
{
    for (const Entry& entry : m_entries)
        if (entry.decl.objectName == key
            || (!entry.decl.field.isEmpty()
                && entry.decl.field.compare(key, Qt::CaseInsensitive) == 0))
            return &entry;
    return nullptr;
}

// An unknown key is a programming error in the window's declarations.
const RecordForm::Entry& RecordForm::require(const QString& key) const
{
    const Entry* entry = find(key);
    if (!entry)
        throw std::logic_error("record form has no field " + key.toStdString());
    return *entry;
}

// The casts rely on makeEditor having created the widget from the same kind. A check box gives 1
// or 0 and so is never empty, which means checkRequired cannot fail on it; an invalid date gives
// empty text.
QString RecordForm::text(const QString& key) const
{
    const Entry& entry = require(key);
    switch (entry.decl.kind) {
    case RecordField::Kind::Line:
    case RecordField::Kind::Picker:
        return static_cast<QLineEdit*>(entry.editor)->text();
    case RecordField::Kind::Memo:
        return static_cast<QPlainTextEdit*>(entry.editor)->toPlainText();
    case RecordField::Kind::Combo:
        return static_cast<ImageComboBox*>(entry.editor)->value();
    case RecordField::Kind::Check:
        return static_cast<QCheckBox*>(entry.editor)->isChecked() ? QStringLiteral("1")
                                                                  : QStringLiteral("0");
    case RecordField::Kind::Date: {
        const QDate date = static_cast<DateEdit*>(entry.editor)->Date();
        return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    }
    }
    return {};
}

void RecordForm::setText(const QString& key, const QString& value)
{
    const Entry& entry = require(key);
    switch (entry.decl.kind) {
    case RecordField::Kind::Line:
    case RecordField::Kind::Picker:
        static_cast<QLineEdit*>(entry.editor)->setText(value);
        break;
    case RecordField::Kind::Memo:
        static_cast<QPlainTextEdit*>(entry.editor)->setPlainText(value);
        break;
    case RecordField::Kind::Combo:
        static_cast<ImageComboBox*>(entry.editor)->setValue(value);
        break;
    // Anything but 1, empty text included, unchecks the box.
    case RecordField::Kind::Check:
        static_cast<QCheckBox*>(entry.editor)->setChecked(value == QLatin1String("1"));
        break;
    // 2024-03-05 08:30:00 is cut to its first ten characters, 2024-03-05, before parsing.
    case RecordField::Kind::Date:
        // A data set's date-time text or a bare date; anything else empties the box.
        static_cast<DateEdit*>(entry.editor)
            ->setDateValue(
                QDate::fromString(value.trimmed().left(10), QStringLiteral("yyyy-MM-dd")));
        break;
    }
}

void RecordForm::clearAll()
{
    for (const Entry& entry : m_entries)
        clear(entry.decl.objectName);
}

// Entries whose field the data set lacks keep their present content; call clearAll first if that
// must not carry over.
void RecordForm::load(const ClientDataSet& dataSet)
{
    for (const Entry& entry : m_entries)
        if (!entry.decl.field.isEmpty() && dataSet.hasField(entry.decl.field))
            setText(entry.decl.objectName, dataSet.asString(entry.decl.field));
}

// Only sets values: the caller puts the data set into edit or insert mode before and posts after.
// An empty fields list means every entry that has a field.
void RecordForm::store(ClientDataSet& dataSet, const QStringList& fields) const
{
    for (const Entry& entry : m_entries) {
        const QString& field = entry.decl.field;
        if (field.isEmpty() || (!fields.isEmpty() && !fields.contains(field, Qt::CaseInsensitive)))
            continue;
        if (dataSet.hasField(field))
            dataSet.setValue(field, trimmed(entry.decl.objectName));
    }
}

// The order is that of the list passed in, not of the form.
RecordForm::Row RecordForm::row(const QStringList& fields) const
{
    Row values;
    for (const QString& field : fields)
        values.append({field, trimmed(field)});
    return values;
}

// Goes through the entries in form order and stops at the first empty one, so the operator sees
// one box at a time. With no keys all entries are checked; an entry without requiredText is
// optional.
bool RecordForm::checkRequired(const QStringList& keys) const
{
    for (const Entry& entry : m_entries) {
        if (!keys.isEmpty() && !keys.contains(entry.decl.objectName)
            && !keys.contains(entry.decl.field, Qt::CaseInsensitive))
            continue;
        if (entry.decl.requiredText.isEmpty() || !trimmed(entry.decl.objectName).isEmpty())
            continue;
        switch (entry.decl.requiredKind) {
        case MessageKind::Warning:
            ShowWarningBox(entry.decl.requiredText);
            break;
        case MessageKind::Error:
            ShowErrorBox(entry.decl.requiredText);
            break;
        case MessageKind::Info:
        case MessageKind::Question:
            ShowInfoBox(entry.decl.requiredText);
            break;
        }
        // Focus moves after the box has closed, so the operator can type in the missing field at
        // once.
        FocusIfShown(entry.editor);
        return false;
    }
    return true;
}

QWidget* RecordForm::editor(const QString& key) const { return require(key).editor; }

// An unknown key throws through require, while a known key of another kind gives null; this holds
// for the other typed getters below too.
QLineEdit* RecordForm::lineEdit(const QString& key) const
{
    return qobject_cast<QLineEdit*>(editor(key));
}

ImageComboBox* RecordForm::comboBox(const QString& key) const
{
    return qobject_cast<ImageComboBox*>(editor(key));
}

QCheckBox* RecordForm::checkBox(const QString& key) const
{
    return qobject_cast<QCheckBox*>(editor(key));
}

DateEdit* RecordForm::dateEdit(const QString& key) const
{
    return qobject_cast<DateEdit*>(editor(key));
}

// Only a picker's entry is given a button by makeEditor, so this is of use for that kind alone.
QToolButton* RecordForm::pickerButton(const QString& key) const { return require(key).button; }
