#include "admin/common/data/CellFormat.h"

#include "admin/common/data/FieldValue.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

struct NumberSection {
    QString prefix;
    QString suffix;
    int decimals = 0;
    bool grouping = false;
    bool hasDigits = false;
};

NumberSection parseSection(const QString& section)
{
    NumberSection s;
    const auto isDigitChar = [](QChar c) { return c == '0' || c == '#' || c == ',' || c == '.'; };
    qsizetype first = 0;
    while (first < section.size() && !isDigitChar(section[first]))
        ++first;
    qsizetype last = section.size() - 1;
    while (last >= first && !isDigitChar(section[last]))
        --last;
    s.prefix = section.left(first).remove('\'').remove('"');
    s.suffix = section.mid(last + 1).remove('\'').remove('"');
    const QString digits = section.mid(first, last - first + 1);
    s.hasDigits = !digits.isEmpty();
    s.grouping = digits.contains(',');
    const qsizetype dot = digits.indexOf('.');
    if (dot >= 0)
        s.decimals = int(digits.mid(dot + 1).count('0') + digits.mid(dot + 1).count('#'));
    return s;
}

QString applySection(const NumberSection& s, double magnitude)
{
    if (!s.hasDigits)
        return s.prefix + s.suffix;
    QLocale c = QLocale::c();
    c.setNumberOptions(s.grouping ? QLocale::NumberOptions() : QLocale::OmitGroupSeparator);
    return s.prefix + c.toString(magnitude, 'f', s.decimals) + s.suffix;
}

} // namespace

namespace CellFormat {

QString formatNumber(double value, const QString& format)
{
    if (format.isEmpty())
        return QString::number(value, 'g', 15);
    const QStringList sections = format.split(';');
    const NumberSection positive = parseSection(sections.value(0));
    if (value == 0 && sections.size() > 2 && !sections[2].isEmpty())
        return applySection(parseSection(sections[2]), 0);
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty())
        return applySection(parseSection(sections[1]), std::fabs(value));
    const QString text = applySection(positive, std::fabs(value));
    // Compiled once: every currency cell of every painted row comes here.
    static const QRegularExpression nonZeroDigit(QStringLiteral("[1-9]"));
    const bool showsNonZero = text.contains(nonZeroDigit);
    return value < 0 && showsNonZero ? QStringLiteral("-") + text : text;
}

QString displayText(const GridColumn& column, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (column.kind) {
    case GridColumn::Kind::CheckBox:
        return {};
    case GridColumn::Kind::ImageCombo: {
        // A value without an item (a type disabled since it was chosen) shows nothing, not
        // its key.
        const ImageComboItem* item = column.itemFor(FieldValue::toText(value));
        return item ? item->text : QString();
    }
    case GridColumn::Kind::Date:
        if (value.typeId() == QMetaType::QDateTime)
            return FieldValue::toText(value).left(10);
        break;
    case GridColumn::Kind::Currency: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (ok)
            return formatNumber(d, column.displayFormat.isEmpty() ? QStringLiteral("0.00")
                                                                  : column.displayFormat);
        break;
    }
    default:
        break;
    }
    return FieldValue::toText(value);
}

bool isChecked(const GridColumn& column, const QVariant& value)
{
    return value.isValid() && !value.isNull() && FieldValue::toText(value) == column.checkedValue;
}

QVariant roleData(const GridColumn& column, const QVariant& value, int role, bool cellHints)
{
    switch (role) {
    case Qt::DisplayRole: {
        const QString text = displayText(column, value);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case Qt::EditRole:
        if (value.typeId() == QMetaType::QDateTime) { // editors work in local time
            const QDateTime dt = value.toDateTime();
            if (column.kind == GridColumn::Kind::Date)
                return dt.date();
            return QDateTime(dt.date(), dt.time());
        }
        return value;
    case Qt::CheckStateRole:
        if (column.kind != GridColumn::Kind::CheckBox)
            return {};
        return isChecked(column, value) ? Qt::Checked : Qt::Unchecked;
    case Qt::DecorationRole:
        if (column.kind == GridColumn::Kind::ImageCombo) {
            const ImageComboItem* item = column.itemFor(FieldValue::toText(value));
            if (item && !item->icon.isNull())
                return item->icon;
        }
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column.alignment);
    case Qt::ToolTipRole: {
        if (!cellHints)
            return {};
        const QString text = displayText(column, value);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case Qt::BackgroundRole:
        if (column.contentStyle == GridColumn::ContentStyle::CellCanEdit)
            return GridColumn::cellCanEditColor();
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags flags(const GridColumn& column, bool readOnly)
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (readOnly || !column.editable)
        return f;
    if (column.kind == GridColumn::Kind::CheckBox)
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

QString checkedText(const GridColumn& column, const QVariant& checkState)
{
    return checkState.toInt() == Qt::Checked ? column.checkedValue : column.uncheckedValue;
}

} // namespace CellFormat
