/*
 * Turns loose values into the types a data set stores and renders stored values back as text.
 * coerce settles nulls first, then hands the value to one converter per field type; a converter
 * returns the typed value, returns null for blank text, or ends in refuse, which throws
 * DataSetError with the field name. Date-times from any source pass through one clock-time rule,
 * and toText is the common form in which keys are compared. Nothing here keeps state between
 * calls.
 */
#include "admin/common/data/FieldValue.h"

#include <QDateTime>

namespace {

QString typeName(FieldType type)
{
    switch (type) {
    case FieldType::String:
        return QStringLiteral("文本");
    case FieldType::Integer:
        return QStringLiteral("整数");
    case FieldType::Number:
        return QStringLiteral("数值");
    case FieldType::DateTime:
        return QStringLiteral("日期时间");
    }
    return {};
}

// The strings go in through one arg() call, so a "%3" inside the user's value is not taken for a
// placeholder.
[[noreturn]] void refuse(const FieldDef& field, const QVariant& value)
{
    throw DataSetError(QStringLiteral("字段 %1 的值“%2”不是%3")
                           .arg(field.name, value.toString(), typeName(field.type)));
}

QVariant toInteger(const FieldDef& field, const QVariant& value)
{
    if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
        return {};
    bool ok = false;
    qlonglong n = value.toLongLong(&ok);
    // Text such as "12.0" fails as an integer but reads as the double 12, which survives the round
    // trip through qlonglong and is stored as 12. "12.5" comes back as 12, differs, and is
    // refused.
    if (!ok) {
        const double d = value.toDouble(&ok);
        if (!ok || d != static_cast<double>(static_cast<qlonglong>(d)))
            refuse(field, value);
        n = static_cast<qlonglong>(d);
    }
    return QVariant(n);
}

QVariant toNumber(const FieldDef& field, const QVariant& value)
{
    if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
        return {};
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        refuse(field, value);
    return QVariant(d);
}

// The wire format "yyyy-MM-dd HH:mm:ss" (or a bare date) read digit by digit: query
// answers carry thousands of these and QDateTime::fromString is slow.
QDateTime parseWireDateTime(const QString& t)
{
    // Sets out before reading, so y, mo and d have values by the time the whole condition has
    // passed.
    const auto digits = [&](int from, int count, int& out) {
        out = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t c = t[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            out = out * 10 + (c - u'0');
        }
        return true;
    };
    int y, mo, d, h = 0, mi = 0, sec = 0;
    // The length test must stay first: it keeps the fixed positions t[4] to t[18] inside the
    // string.
    if ((t.size() != 10 && t.size() != 19) || t[4] != '-' || t[7] != '-' || !digits(0, 4, y)
        || !digits(5, 2, mo) || !digits(8, 2, d))
        return {};
    if (t.size() == 19
        && (t[10] != ' ' || t[13] != ':' || t[16] != ':' || !digits(11, 2, h) || !digits(14, 2, mi)
            || !digits(17, 2, sec)))
        return {};
    const QDate date(y, mo, d);
    const QTime time(h, mi, sec);
    // Digits alone do not make a date: "2024-02-30" gets this far and is rejected here.
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

namespace FieldValue {

// Relabels rather than converts: 14:30 local time becomes 14:30 UTC, not the same instant in UTC.
QDateTime wallClock(const QDateTime& dt)
{
    if (!dt.isValid() || dt.timeSpec() == Qt::UTC)
        return dt;
    return QDateTime(dt.date(), dt.time(), Qt::UTC);
}

QDateTime parseDateTime(const QString& text)
{
    const QString t = text.trimmed();
    // Text the fast reader rejects still gets the slower formats: "2024-03-05T10:00:00" has 19
    // characters but a T at position 10, so it is read in the loop below.
    if (const QDateTime fast = parseWireDateTime(t); fast.isValid())
        return fast;
    for (const char* format :
         {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm"}) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(format));
        if (dt.isValid())
            return wallClock(dt);
    }
    return wallClock(QDateTime::fromString(t, Qt::ISODateWithMs));
}

} // namespace FieldValue

namespace {

QVariant toDateTime(const FieldDef& field, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return QVariant(FieldValue::wallClock(value.toDateTime()));
    case QMetaType::QDate:
        return QVariant(QDateTime(value.toDate(), QTime(0, 0), Qt::UTC));
    case QMetaType::QString: {
        if (value.toString().trimmed().isEmpty())
            return {};
        const QDateTime dt = FieldValue::parseDateTime(value.toString());
        if (!dt.isValid())
            refuse(field, value);
        return QVariant(dt);
    }
    default:
        refuse(field, value);
    }
}

} // namespace

namespace FieldValue {

QVariant coerce(const FieldDef& field, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (field.type) {
    case FieldType::String:
        // QVariant's own text for a date-time is the ISO form with a T; toText keeps the stored
        // text in the wire format.
        if (value.typeId() == QMetaType::QDateTime)
            return QVariant(toText(value));
        return QVariant(value.toString());
    case FieldType::Integer:
        return toInteger(field, value);
    case FieldType::Number:
        return toNumber(field, value);
    case FieldType::DateTime:
        return toDateTime(field, value);
    }
    return {};
}

bool sameKey(const QVariant& a, const QVariant& b)
{
    // A null key matches nothing, not even another null. Comparing texts lets an integer 12 match
    // the text "12", while "012" stays different.
    if (a.isNull() || b.isNull())
        return false;
    return toText(a) == toText(b);
}

QString toText(const QVariant& value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        const QDate d = dt.date();
        const QTime t = dt.time();
        return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(),
                                 t.hour(), t.minute(), t.second());
    }
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3".
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

} // namespace FieldValue
