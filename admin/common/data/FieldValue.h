#pragma once

#include "admin/common/data/ClientDataSet.h"

#include <QDateTime>
#include <QVariant>

// Conversions between loose values (query answers, editors, file contents) and the
// typed values a data set stores: String -> QString, Integer -> qlonglong,
// Number -> double, DateTime -> QDateTime; null stays null.
//
// Date-times are wall-clock values, as the server sends them: they are kept with time spec
// UTC so that no zone conversion runs (a local-time QDateTime costs a time-zone lookup
// each, which dominates loading a page). A QDateTime given in local time keeps its date
// and clock time; compare stored values with wallClock(QDateTime::currentDateTime()).
namespace FieldValue {

QDateTime wallClock(const QDateTime& dt);
QDateTime parseDateTime(const QString& text); // invalid when not a date-time text

// Throws DataSetError when the value cannot be held by a field of that type.
QVariant coerce(const FieldDef& field, const QVariant& value);

// Loose equality used by master links: both non-null and equal as text.
bool sameKey(const QVariant& a, const QVariant& b);

// Display text of a stored value ("" for null; date-times as yyyy-MM-dd HH:mm:ss).
QString toText(const QVariant& value);

} // namespace FieldValue
