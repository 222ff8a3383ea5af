/*
 * Gives QDateEdit an empty state by reserving its minimum date: Qt shows the special text there,
 * isEmpty() compares with it, and Date() turns it into a null QDate.
 */
#include "admin/common/views/DateEdit.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>

DateEdit::DateEdit(QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    // The minimum date stands for "no date" and is shown blank.
    setMinimumDate(emptyDate());
    // A space, because an empty string would switch the special text off.
    setSpecialValueText(QStringLiteral(" "));
    clearDate();
}

QDate DateEdit::emptyDate() { return QDate(1752, 9, 14); }

bool DateEdit::isEmpty() const { return date() == emptyDate(); }

QDate DateEdit::Date() const { return isEmpty() ? QDate() : date(); }

void DateEdit::setDateValue(const QDate& value)
{
    // Invalid dates and those up to the sentinel empty the editor: 1752-09-14 does, 1752-09-15 is
    // kept.
    setDate(value.isValid() && value > emptyDate() ? value : emptyDate());
}

void DateEdit::clearDate() { setDate(emptyDate()); }

void DateEdit::keyPressEvent(QKeyEvent* event)
{
    const bool erase = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    if (erase && (isEmpty() || lineEdit()->selectedText() == lineEdit()->text())) {
        clearDate();
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

void DateEdit::mousePressEvent(QMouseEvent* event)
{
    // Read first, since the base call may change the date or open the calendar.
    const bool wasEmpty = isEmpty();
    QDateEdit::mousePressEvent(event);
    // An empty editor's calendar would open in 1752; show this month instead.
    if (wasEmpty && calendarWidget() && calendarWidget()->isVisible()) {
        const QDate today = QDate::currentDate();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
}
