/*
 * Converts loose values to the storage type of a field, and stored values back to text. coerce()
 * picks a converter by field type; the integer, number and date converters give a null QVariant
 * for blank text and throw through refuse() for what they cannot hold. toText() is the common text
 * form, and sameKey() compares through it, so the number 5 and the text "5" match as keys.
 */
#include "admin/common/FieldValue.h"

#include <QDateTime>

namespace {

QString typeName(FieldType type)
{
    switch (type) {
    case FieldType::String: return QStringLiteral("文本");
    case FieldType::Integer: return QStringLiteral("整数");
    case FieldType::Number: return QStringLiteral("数值");
    case FieldType::DateTime: return QStringLiteral("日期时间");
    }
    return {};
}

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
    // Text such as "12.0" fails as an integer and is retried as a double: "12.0" gives 12, while
    // "12.5" has a fraction and is refused.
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

QDateTime parseDateTime(const QString& text)
{
    const QString t = text.trimmed();
    // A format must match the whole text, so "2024-05-01" falls through to the last one and gets
    // midnight.
    for (const char* format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz",
                               "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(format));
        if (dt.isValid())
            return dt;
    }
    return QDateTime::fromString(t, Qt::ISODateWithMs);
}

QVariant toDateTime(const FieldDef& field, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime: return value;
    case QMetaType::QDate: return QVariant(value.toDate().startOfDay());
    case QMetaType::QString: {
        if (value.toString().trimmed().isEmpty())
            return {};
        const QDateTime dt = parseDateTime(value.toString());
        if (!dt.isValid())
            refuse(field, value);
        return QVariant(dt);
    }
    default: refuse(field, value);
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
        // Without this case Qt would write its ISO form with a "T" instead of the text used
        // elsewhere.
        if (value.typeId() == QMetaType::QDateTime)
            return QVariant(toText(value));
        return QVariant(value.toString());
    case FieldType::Integer: return toInteger(field, value);
    case FieldType::Number: return toNumber(field, value);
    case FieldType::DateTime: return toDateTime(field, value);
    }
    return {};
}

bool sameKey(const QVariant& a, const QVariant& b)
{
    // Two nulls do not match either, so a null key links to nothing.
    if (a.isNull() || b.isNull())
        return false;
    return toText(a) == toText(b);
}

QString toText(const QVariant& value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 gives "0.3", and the double 5 gives
    // "5", the same text as the integer.
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

} // namespace FieldValue
