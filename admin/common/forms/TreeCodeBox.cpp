/*
 * Works with digit codes whose length gives their depth, and holds a line edit to such text. The
 * TreeCode functions keep no state, and NameOf only reads its rows. TreeCodeBox acts at three
 * moments: a key press with a non-digit is swallowed, an edit beyond the limit is cut, and a focus
 * loss reports whatever else got in.
 */
#include "admin/common/forms/TreeCodeBox.h"

#include "admin/common/data/ClientDataSet.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace TreeCode {

bool OnlyDigits(const QString& text)
{
    // Accepts ASCII digits only, unlike QChar::isDigit, which also takes other scripts' digits.
    // Empty text counts as digits.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString LevelOfCode(const QString& fullCode)
{
    const int length = static_cast<int>(fullCode.size());
    // Odd lengths cannot be whole levels: 7 gives "0", while 8 gives (8 - 4) / 2 + 1 = 3.
    if (length < kTopLength || length > kMaxLength || length % 2 != 0)
        return QStringLiteral("0");
    return QString::number((length - kTopLength) / kLevelLength + 1);
}

QString Proposed(const QString& nextCode, bool topLevel)
{
    // At the top "12" becomes "0012"; below a parent "10205" gives "05" and "7" gives "07".
    if (topLevel)
        return nextCode.rightJustified(kTopLength, QLatin1Char('0'));
    const QString lastTwo = nextCode.right(kLevelLength);
    return lastTwo.size() == 1 ? QStringLiteral("0") + lastTwo : lastTwo;
}

Parts Split(const QString& fullCode)
{
    // "000102" splits into "0001" and "02"; "0001" has no parent part.
    if (fullCode.size() <= kTopLength)
        return {QString(), fullCode};
    return {fullCode.left(fullCode.size() - kLevelLength), fullCode.right(kLevelLength)};
}

QString NameOf(const ClientDataSet& rows, const QString& codeField, const QString& nameField,
               const QString& code)
{
    if (code.isEmpty())
        return {};
    const int codeColumn = rows.fieldIndex(codeField);
    for (int row = 0; row < rows.recordCount(); ++row) {
        // Compared as text, so leading zeros count; the first match wins.
        if (rows.valueAt(row, codeColumn).toString() == code)
            return rows.valueAt(row, rows.fieldIndex(nameField)).toString();
    }
    return {};
}

} // namespace TreeCode

TreeCodeBox::TreeCodeBox(QLineEdit* box) : QObject(box), m_box(box)
{
    box->installEventFilter(this);
    connect(box, &QLineEdit::textEdited, this, &TreeCodeBox::limit);
}

void TreeCodeBox::limit(const QString& edited)
{
    if (edited.size() <= m_maxLength)
        return;
    // Read before setText, which moves the cursor to the end. setText raises no textEdited, so
    // limit is not entered again.
    const int cursor = std::min<int>(m_box->cursorPosition(), m_maxLength);
    m_box->setText(edited.left(m_maxLength));
    m_box->setCursorPosition(cursor);
}

bool TreeCodeBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_box)
        return false;
    if (event->type() == QEvent::KeyPress) {
        // Control keys (Backspace, Delete, Enter ...) pass; printable non-digits do not.
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // Keys without text, such as the arrows, match nothing and pass.
        return std::any_of(typed.begin(), typed.end(), [](QChar c) {
            return c.isPrint() && !TreeCode::OnlyDigits(QString(c));
        });
    }
    if (event->type() == QEvent::FocusOut && m_box->window()->isVisible()) {
        // Switching windows or opening a menu is not leaving the box.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && !TreeCode::OnlyDigits(m_box->text()))
            emit leftWithNonDigits();
    }
    return false;
}
