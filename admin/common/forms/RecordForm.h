#pragma once

#include "admin/common/data/GridColumn.h"
#include "admin/common/forms/MessageBoxes.h"

#include <QGridLayout>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

class ClientDataSet;
class QCheckBox;

class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QWidget;
class DateEdit;
class ImageComboBox;

// Whether a record dialog creates a row or changes one; the opener sets it once.
enum class RecordMode { Insert, Modify };

// One editor of a record dialog, declared as data:
//
//     RecordField::line("集团名称：", "edUnion_NAME", "UNION_NAME").maxLength(24)
//         .required("请输入集团名称！")
//
// The caption goes left of the editor; the object name is the one handlers and tests look
// up; the field is the data set field and the post's parameter name (empty: the box is not
// stored).
struct RecordField {
    enum class Kind { Line, Memo, Combo, Check, Picker, Date };

    QString caption; // the row's label; a check box's own text is checkText
    QString checkText;
    QString objectName;
    QString field;
    Kind kind = Kind::Line;
    int maxLen = 0; // 0: no limit; memos are cut to it as well
    bool readOnlyBox = false;
    bool sameRow = false; // placed beside the previous editor, after its caption if it has one
    QString requiredText; // shown when the box is empty; empty: not required
    MessageKind requiredKind = MessageKind::Info;
    QList<ImageComboItem> items; // Combo: value -> text

    static RecordField line(const QString& caption, const char* name, const QString& field = {});
    static RecordField memo(const QString& caption, const char* name, const QString& field = {});
    static RecordField picker(const QString& caption, const char* name, const QString& field = {});
    static RecordField combo(const QString& caption, const char* name, const QString& field,
                             QList<ImageComboItem> items = {});
    // A check box with its own text; "1" checked, "0" not. Read-only ones show, never change.
    static RecordField check(const QString& text, const char* name, const QString& field = {});
    // A date editor that may hold no date; its text is "yyyy-MM-dd" or "" when empty.
    static RecordField date(const QString& caption, const char* name, const QString& field = {});

    RecordField& labelled(const QString& rowCaption)
    {
        caption = rowCaption;
        return *this;
    }
    RecordField& maxLength(int n)
    {
        maxLen = n;
        return *this;
    }
    RecordField& readOnly()
    {
        readOnlyBox = true;
        return *this;
    }
    RecordField& besidePrevious()
    {
        sameRow = true;
        return *this;
    }
    RecordField& required(const QString& text, MessageKind boxKind = MessageKind::Info)
    {
        requiredText = text;
        requiredKind = boxKind;
        return *this;
    }
};

// The editors of a record dialog, built from their declarations and laid out as caption and
// editor rows. Values are texts: a combo's is its chosen item's value ("" when none), a check
// box's "1" or "0". Fields are found by object name or field name.
class RecordForm : public QObject {
    Q_OBJECT
public:
    using Row = QList<QPair<QString, QString>>;

    RecordForm(QWidget* owner, QList<RecordField> fields);

    ~RecordForm() override; // frees the layout when no dialog took it
    QGridLayout* layout() const { return m_layout; }

    QString text(const QString& key) const; // as the user typed it
    QString trimmed(const QString& key) const { return text(key).trimmed(); }
    void setText(const QString& key, const QString& value);
    void clear(const QString& key) { setText(key, QString()); }
    // Every box emptied: texts and dates cleared, no combo item chosen, check boxes unchecked.
    void clearAll();
    bool isChecked(const QString& key) const { return text(key) == QLatin1String("1"); }

    // The current row's value of every field that names one.
    void load(const ClientDataSet& dataSet);
    // Every field that names one (or only those in fields) into the current row, trimmed;
    // the caller edits/appends and posts.
    void store(ClientDataSet& dataSet, const QStringList& fields = {}) const;
    // (field, trimmed text) pairs in the order asked for.
    Row row(const QStringList& fields) const;
    // The first required box that is empty (among keys, or all) shows its text and takes the
    // focus: false.
    bool checkRequired(const QStringList& keys = {}) const;

    QWidget* editor(const QString& key) const;
    QLineEdit* lineEdit(const QString& key) const;
    ImageComboBox* comboBox(const QString& key) const;
    QCheckBox* checkBox(const QString& key) const;
    DateEdit* dateEdit(const QString& key) const;
    QToolButton* pickerButton(const QString& key) const; // the "选择" button of a picker box

private:
    struct Entry {
        RecordField decl;
        QWidget* editor = nullptr;
        QToolButton* button = nullptr;
    };
    void build(QWidget* owner);
    QWidget* makeEditor(Entry& entry, QWidget* owner);
    const Entry* find(const QString& key) const;
    const Entry& require(const QString& key) const;

    QList<Entry> m_entries;
    QPointer<QGridLayout> m_layout; // the dialog's layout may go before the form
};
