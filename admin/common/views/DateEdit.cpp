#include "admin/common/views/DateEdit.h"

#include "admin/common/server/SqlText.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTextCharFormat>

namespace {

constexpr int kMaxTypedLength = 10; // "2027-01-05"

bool isDateCharacter(QChar c)
{
    return c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char('.');
}

bool isFreeText(const QString& text)
{
    return text.size() <= kMaxTypedLength && std::all_of(text.begin(), text.end(), isDateCharacter);
}

} // namespace

DateEdit::DateEdit(QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    // The minimum date stands for "no date" and is shown blank.
    setMinimumDate(emptyDate());
    setSpecialValueText(QStringLiteral(" "));
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    setLocale(chinese);
    calendarWidget()->setLocale(chinese);
    calendarWidget()->setFirstDayOfWeek(Qt::Monday);
    markToday();
    clearDate();
}

QDate DateEdit::emptyDate() { return QDate(1752, 9, 14); }

QDate DateEdit::parseTyped(const QString& text)
{
    static const QRegularExpression separated(
        QStringLiteral("^(\\d{4})([-/.])(\\d{1,2})\\2(\\d{1,2})$"));
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    const QString t = text.trimmed();
    QRegularExpressionMatch m = separated.match(t);
    QDate date;
    if (m.hasMatch())
        date = QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    else if (m = compact.match(t); m.hasMatch())
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return date.isValid() && date > emptyDate() ? date : QDate();
}

bool DateEdit::isEmpty() const { return Date().isNull(); }

QDate DateEdit::Date() const
{
    // A button that takes no focus may read the editor while a typed date is still pending.
    if (m_typing)
        if (const QDate typed = parseTyped(lineEdit()->text()); typed.isValid())
            return typed;
    return date() == emptyDate() ? QDate() : date();
}

void DateEdit::setDateValue(const QDate& value)
{
    m_typing = false;
    setDate(value.isValid() && value > emptyDate() ? value : emptyDate());
}

void DateEdit::clearDate() { setDateValue({}); }

QValidator::State DateEdit::validate(QString& input, int& pos) const
{
    // Free typing bypasses the sections: any beginning of a date is fine until it is taken.
    if (m_typing)
        return isFreeText(input.trimmed()) ? QValidator::Intermediate : QValidator::Invalid;
    return QDateEdit::validate(input, pos);
}

bool DateEdit::startsTyping(const QKeyEvent* event) const
{
    const QString typed = event->text();
    if (typed.size() != 1 || !typed.front().isDigit())
        return false;
    const QLineEdit* edit = lineEdit();
    return isEmpty() || (edit->hasSelectedText() && edit->selectedText() == edit->text());
}

bool DateEdit::typeKey(QKeyEvent* event)
{
    QLineEdit* edit = lineEdit();
    const QString typed = event->text();
    // The section logic of QDateEdit must not see the free text, so the line edit is
    // driven directly with its signals held.
    const QSignalBlocker hold(edit);
    switch (event->key()) {
    case Qt::Key_Backspace:
        edit->backspace();
        return true;
    case Qt::Key_Delete:
        edit->del();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        edit->event(event);
        return true;
    default:
        if (typed.size() == 1 && isDateCharacter(typed.front())) {
            if (edit->text().trimmed().size() < kMaxTypedLength || edit->hasSelectedText())
                edit->insert(typed);
            return true;
        }
        return false;
    }
}

void DateEdit::commitTyping()
{
    if (!m_typing)
        return;
    const QString text = lineEdit()->text().trimmed();
    const QDate previous = date();
    m_typing = false;
    const QDate typed = parseTyped(text);
    if (typed.isValid())
        setDate(typed);
    else if (text.isEmpty())
        setDate(emptyDate());
    else
        setDate(previous);
    showValue();
}

void DateEdit::showValue()
{
    // setDate shows nothing new when the value did not change; the free text must go anyway.
    lineEdit()->setText(isEmpty() ? specialValueText() : textFromDateTime(dateTime()));
}

void DateEdit::keyPressEvent(QKeyEvent* event)
{
    if (m_typing) {
        switch (event->key()) {
        case Qt::Key_Escape:
            m_typing = false;
            showValue();
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            commitTyping();
            break; // on to QDateEdit, which moves on or passes Enter to the window
        default:
            if (typeKey(event)) {
                event->accept();
                return;
            }
        }
    } else if (startsTyping(event)) {
        m_typing = true;
        const QSignalBlocker hold(lineEdit());
        lineEdit()->setText(event->text());
        event->accept();
        return;
    }
    const bool erase = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    if (erase && (isEmpty() || lineEdit()->selectedText() == lineEdit()->text())) {
        clearDate();
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

bool DateEdit::focusNextPrevChild(bool next)
{
    // Tab after a typed date leaves the editor; QDateEdit would step through its sections
    // and, on the way, put the previous value back over the free text.
    if (m_typing) {
        commitTyping();
        return QWidget::focusNextPrevChild(next);
    }
    // An empty editor has no sections: QDateEdit would keep the focus on every Tab.
    if (isEmpty())
        return QWidget::focusNextPrevChild(next);
    return QDateEdit::focusNextPrevChild(next);
}

void DateEdit::focusOutEvent(QFocusEvent* event)
{
    commitTyping();
    QDateEdit::focusOutEvent(event);
}

void DateEdit::mousePressEvent(QMouseEvent* event)
{
    commitTyping();
    const bool wasEmpty = isEmpty();
    QDateEdit::mousePressEvent(event);
    // An empty editor's calendar would open in 1752; show this month instead.
    if (wasEmpty && calendarWidget() && calendarWidget()->isVisible()) {
        const QDate today = QDate::currentDate();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
}

void DateEdit::markToday()
{
    QTextCharFormat today;
    today.setFontWeight(QFont::Bold);
    today.setForeground(QColor(0xC0, 0x00, 0x00));
    today.setBackground(QColor(0xFF, 0xF0, 0xC0));
    calendarWidget()->setDateTextFormat(QDate::currentDate(), today);
}

bool IsDateEmpty(const DateEdit* editor) { return editor == nullptr || editor->isEmpty(); }

QString BuildDateCondition(const QString& column, const DateEdit* fromEditor,
                           const DateEdit* toEditor)
{
    const QDate from = IsDateEmpty(fromEditor) ? QDate() : fromEditor->Date();
    const QDate to = IsDateEmpty(toEditor) ? QDate() : toEditor->Date();
    return BuildDateCondition(column, from, to);
}
