#include "admin/common/forms/RecordForm.h"

#include "admin/common/data/ClientDataSet.h"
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
    const QSignalBlocker blocker(memo);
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

RecordField RecordField::check(const QString& text, const char* name, const QString& field)
{
    RecordField f = declared(Kind::Check, QString(), name, field);
    f.checkText = text;
    return f;
}

RecordForm::RecordForm(QWidget* owner, QList<RecordField> fields) : QObject(owner)
{
    for (RecordField& field : fields)
        m_entries.append({std::move(field)});
    build(owner);
}

void RecordForm::build(QWidget* owner)
{
    m_layout = new QGridLayout;
    m_layout->setHorizontalSpacing(4);
    m_layout->setVerticalSpacing(6);
    QHBoxLayout* sharedRow = nullptr;
    for (Entry& entry : m_entries) {
        QWidget* box = makeEditor(entry, owner);
        const bool checkOnly = entry.spec.kind == RecordField::Kind::Check;
        if (entry.spec.sameRow && sharedRow) {
            sharedRow->insertWidget(sharedRow->count() - 1, box);
            continue;
        }
        const int row = m_layout->rowCount();
        auto* label = new QLabel(entry.spec.caption, owner);
        if (entry.spec.kind == RecordField::Kind::Memo) {
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            m_layout->setRowStretch(row, 1);
        }
        m_layout->addWidget(label, row, 0);
        // Each row is a box row, so check boxes declared beside it line up after it.
        sharedRow = new QHBoxLayout;
        sharedRow->setContentsMargins(0, 0, 0, 0);
        sharedRow->addWidget(box, checkOnly ? 0 : 1);
        sharedRow->addStretch(checkOnly ? 1 : 0);
        m_layout->addLayout(sharedRow, row, 1);
    }
}

QWidget* RecordForm::makeEditor(Entry& entry, QWidget* owner)
{
    const RecordField& spec = entry.spec;
    QWidget* editor = nullptr;
    QWidget* box = nullptr;
    switch (spec.kind) {
    case RecordField::Kind::Line:
    case RecordField::Kind::Picker: {
        auto* line = new QLineEdit(owner);
        if (spec.maxLen > 0)
            line->setMaxLength(spec.maxLen);
        line->setReadOnly(spec.readOnlyBox);
        if (spec.readOnlyBox)
            line->setFocusPolicy(Qt::ClickFocus);
        editor = box = line;
        if (spec.kind == RecordField::Kind::Picker) {
            box = new QWidget(owner);
            auto* row = new QHBoxLayout(box);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(0);
            line->setParent(box);
            entry.button = new QToolButton(box);
            entry.button->setObjectName(spec.objectName + QStringLiteral("Button"));
            entry.button->setText(QStringLiteral("选择"));
            entry.button->setFocusPolicy(Qt::NoFocus);
            row->addWidget(line, 1);
            row->addWidget(entry.button);
        }
        break;
    }
    case RecordField::Kind::Memo: {
        auto* memo = new QPlainTextEdit(owner);
        memo->setTabChangesFocus(true);
        memo->setReadOnly(spec.readOnlyBox);
        if (spec.maxLen > 0)
            connect(memo, &QPlainTextEdit::textChanged, this,
                    [memo, n = spec.maxLen] { limitMemo(memo, n); });
        editor = box = memo;
        break;
    }
    case RecordField::Kind::Combo: {
        auto* combo = new ImageComboBox(owner);
        for (const ImageComboItem& item : spec.items)
            combo->addValueItem(item.text, item.value);
        combo->setCurrentIndex(-1);
        editor = box = combo;
        break;
    }
    case RecordField::Kind::Check: {
        auto* check = new QCheckBox(spec.checkText, owner);
        if (spec.readOnlyBox) {
            check->setAttribute(Qt::WA_TransparentForMouseEvents);
            check->setFocusPolicy(Qt::NoFocus);
        }
        editor = box = check;
        break;
    }
    }
    editor->setObjectName(spec.objectName);
    entry.editor = editor;
    return box;
}

const RecordForm::Entry* RecordForm::find(const QString& key) const
{
    for (const Entry& entry : m_entries)
        if (entry.spec.objectName == key
            || (!entry.spec.field.isEmpty()
                && entry.spec.field.compare(key, Qt::CaseInsensitive) == 0))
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

QString RecordForm::text(const QString& key) const
{
    const Entry& entry = require(key);
    switch (entry.spec.kind) {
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
    }
    return {};
}

void RecordForm::setText(const QString& key, const QString& value)
{
    const Entry& entry = require(key);
    switch (entry.spec.kind) {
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
    case RecordField::Kind::Check:
        static_cast<QCheckBox*>(entry.editor)->setChecked(value == QLatin1String("1"));
        break;
    }
}

void RecordForm::load(const ClientDataSet& dataSet)
{
    for (const Entry& entry : m_entries)
        if (!entry.spec.field.isEmpty() && dataSet.hasField(entry.spec.field))
            setText(entry.spec.objectName, dataSet.asString(entry.spec.field));
}

void RecordForm::store(ClientDataSet& dataSet, const QStringList& fields) const
{
    for (const Entry& entry : m_entries) {
        const QString& field = entry.spec.field;
        if (field.isEmpty() || (!fields.isEmpty() && !fields.contains(field, Qt::CaseInsensitive)))
            continue;
        if (dataSet.hasField(field))
            dataSet.setValue(field, trimmed(entry.spec.objectName));
    }
}

RecordForm::Row RecordForm::row(const QStringList& fields) const
{
    Row values;
    for (const QString& field : fields)
        values.append({field, trimmed(field)});
    return values;
}

bool RecordForm::checkRequired(const QStringList& keys) const
{
    for (const Entry& entry : m_entries) {
        if (!keys.isEmpty() && !keys.contains(entry.spec.objectName)
            && !keys.contains(entry.spec.field, Qt::CaseInsensitive))
            continue;
        if (entry.spec.requiredText.isEmpty() || !trimmed(entry.spec.objectName).isEmpty())
            continue;
        switch (entry.spec.requiredKind) {
        case MessageKind::Warning:
            ShowWarningBox(entry.spec.requiredText);
            break;
        case MessageKind::Error:
            ShowErrorBox(entry.spec.requiredText);
            break;
        case MessageKind::Info:
        case MessageKind::Question:
            ShowInfoBox(entry.spec.requiredText);
            break;
        }
        if (entry.editor->isVisible() && entry.editor->isEnabled())
            entry.editor->setFocus();
        return false;
    }
    return true;
}

QWidget* RecordForm::editor(const QString& key) const { return require(key).editor; }

QLineEdit* RecordForm::lineEdit(const QString& key) const
{
    return qobject_cast<QLineEdit*>(editor(key));
}

QPlainTextEdit* RecordForm::memoEdit(const QString& key) const
{
    return qobject_cast<QPlainTextEdit*>(editor(key));
}

ImageComboBox* RecordForm::comboBox(const QString& key) const
{
    return qobject_cast<ImageComboBox*>(editor(key));
}

QCheckBox* RecordForm::checkBox(const QString& key) const
{
    return qobject_cast<QCheckBox*>(editor(key));
}

QToolButton* RecordForm::pickerButton(const QString& key) const { return require(key).button; }
