#pragma once

#include "admin/common/ClientDataSet.h"

#include <QVariant>

// Conversions between loose values (query answers, editors, file contents) and the
// typed values a data set stores: String -> QString, Integer -> qlonglong,
// Number -> double, DateTime -> QDateTime; null stays null.
namespace FieldValue {

// Throws DataSetError when the value cannot be held by a field of that type.
QVariant coerce(const FieldDef& field, const QVariant& value);

// Loose equality used by master links: both non-null and equal as text.
bool sameKey(const QVariant& a, const QVariant& b);

// Display text of a stored value ("" for null; date-times as yyyy-MM-dd HH:mm:ss).
QString toText(const QVariant& value);

} // namespace FieldValue
