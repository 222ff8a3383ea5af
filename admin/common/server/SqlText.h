#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// SQL text pieces for the Oracle statements the windows send. Every user value enters a
// statement through QuotedStr (or the builders below, which use it).

// 'text' with each embedded single quote doubled.
QString QuotedStr(const QString& text);

// to_date('2011-10-20 06:29:32','yyyy-mm-dd HH24:MI:SS')
QString SqlDateTime(const QDateTime& moment);

// Inclusive date range on column; a null QDate is an empty end. The to-day is covered up to
// 23:59:59; swapped ends are put in order. Callers pass at least one date and add " AND ".
QString BuildDateCondition(const QString& column, const QDate& from, const QDate& to);

// Case-insensitive containment search over a comma-separated field list:
// ((UPPER(A.X) like '%TEXT%') or (UPPER(A.Y) like '%TEXT%')); "" for an empty list.
QString BuildFuzzyCondition(const QString& fieldList, const QString& searchText);

// A search box's filter: the connector (as the statement spells it) and the fuzzy condition
// over the fields, or "" when the trimmed text is empty.
QString FuzzyFilter(const QString& fieldList, const QString& searchText,
                    QLatin1String connector = QLatin1String(" AND "));
