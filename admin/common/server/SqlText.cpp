#include "admin/common/server/SqlText.h"

#include <QStringList>

namespace {

// The to-day is covered to its last second.
QDateTime endOfDay(const QDate& day) { return QDateTime(day, QTime(23, 59, 59, 59)); }

QDateTime startOfDay(const QDate& day) { return QDateTime(day, QTime(0, 0, 0)); }

// Changes only a to z; other characters stay as they are.
QString upperAsciiLetters(const QString& text)
{
    QString result = text;
    for (QChar& ch : result) {
        if (ch >= 'a' && ch <= 'z')
            ch = QChar(ch.unicode() - 'a' + 'A');
    }
    return result;
}

} // namespace

QString QuotedStr(const QString& text)
{
    QString doubled = text;
    doubled.replace('\'', QStringLiteral("''"));
    return '\'' + doubled + '\'';
}

QString SqlDateTime(const QDateTime& moment)
{
    // The two masks are not interchangeable: Qt writes minutes as mm, Oracle as MI.
    return QStringLiteral("to_date(")
           + QuotedStr(moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
           + QStringLiteral(",'yyyy-mm-dd HH24:MI:SS')");
}

QString BuildDateCondition(const QString& column, const QDate& from, const QDate& to)
{
    if (from.isValid() && !to.isValid())
        return column + QStringLiteral(" >= ") + SqlDateTime(startOfDay(from));
    if (!from.isValid() && to.isValid())
        return column + QStringLiteral(" <= ") + SqlDateTime(endOfDay(to));
    // One-sided ranges have returned above, so an invalid from means that both ends are empty.
    if (!from.isValid())
        return {};
    // From 2024-03-10 to 2024-03-01 becomes 03-01 00:00:00 to 03-10 23:59:59; Oracle's between
    // matches nothing when the lower bound is the larger.
    const QDate low = to < from ? to : from;
    const QDate high = to < from ? from : to;
    return column + QStringLiteral(" between ") + SqlDateTime(startOfDay(low))
           + QStringLiteral(" and ") + SqlDateTime(endOfDay(high));
}

QString BuildFuzzyCondition(const QString& fieldList, const QString& searchText)
{
    // Wildcards go on before quoting, so they end up inside the literal: " o'k " becomes '%O''K%'.
    const QString pattern = QuotedStr('%' + upperAsciiLetters(searchText.trimmed()) + '%');
    QStringList terms;
    for (const QString& item : fieldList.split(',')) {
        const QString field = item.trimmed();
        if (field.isEmpty())
            continue;
        terms << QStringLiteral("(UPPER(") + field + QStringLiteral(") like ") + pattern + ')';
    }
    if (terms.isEmpty())
        return {};
    return '(' + terms.join(QStringLiteral(" or ")) + ')';
}

QString FuzzyFilter(const QString& fieldList, const QString& searchText, QLatin1String connector)
{
    const QString text = searchText.trimmed();
    return text.isEmpty() ? QString() : connector + BuildFuzzyCondition(fieldList, text);
}
