#pragma once

#include <QDate>
#include <QDateEdit>

// A date editor that can hold no date: the empty state is shown blank and reads as a null
// QDate. A date shown is edited section by section as in QDateEdit; Delete or Backspace over
// the whole text empties it again. Into an empty editor, or over its whole selected text, the
// operator types a date freely in the usual forms ("2027-01-05", "2027-1-5", "2027/01/05",
// "2027.1.5", "20270105"); it is taken when the focus leaves or on Enter or Tab, a text that is
// no date brings the previous value back, and Esc drops the typing. The calendar speaks Chinese
// and marks today.
class DateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    bool isEmpty() const;
    QDate Date() const; // null when empty
    void setDateValue(const QDate& date); // a null date empties the editor
    void clearDate();

    static QDate emptyDate(); // the sentinel behind the empty state
    // The date a typed text names in one of the usual forms; null when it names none.
    static QDate parseTyped(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    QValidator::State validate(QString& input, int& pos) const override;

private:
    bool startsTyping(const QKeyEvent* event) const;
    bool typeKey(QKeyEvent* event); // true when the key edited the typed text
    void commitTyping();
    void showValue();
    void markToday();

    bool m_typing = false; // the line edit holds free text, not the date's sections
};

// Whether no date is entered (no editor counts as none).
bool IsDateEmpty(const DateEdit* editor);
// The SQL date range of two editors, as BuildDateCondition (server/SqlText.h) with dates.
QString BuildDateCondition(const QString& column, const DateEdit* fromEditor,
                           const DateEdit* toEditor);
