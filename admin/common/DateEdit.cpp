/*
 * A date editor that can be blank: one sentinel date, which is also the minimum, stands for no
 * date and leaves through Date() as a null QDate.
 */
#include "admin/common/DateEdit.h"

DateEdit::DateEdit(QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    // The minimum date stands for "no date" and is shown blank.
    setMinimumDate(emptyDate());
    setSpecialValueText(QStringLiteral(" "));
    clearDate();
}

QDate DateEdit::emptyDate()
{
    return QDate(1752, 9, 14);
}

bool DateEdit::isEmpty() const
{
    return date() == emptyDate();
}

QDate DateEdit::Date() const
{
    return isEmpty() ? QDate() : date();
}

void DateEdit::setDateValue(const QDate& value)
{
    // Invalid dates and dates before the sentinel all collapse to it, so they show blank.
    setDate(value.isValid() && value > emptyDate() ? value : emptyDate());
}

void DateEdit::clearDate()
{
    setDate(emptyDate());
}
