#pragma once

#include <QDate>
#include <QDateEdit>

// A date editor that can hold no date: the empty state is shown blank and reads as a null
// QDate. Typing goes through the "yyyy-MM-dd" edit mask; Delete or Backspace over the whole
// text empties it again.
class DateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    bool isEmpty() const;
    QDate Date() const; // null when empty
    void setDateValue(const QDate& date); // a null date empties the editor
    void clearDate();

    static QDate emptyDate(); // the sentinel behind the empty state

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
