/*
 * Turns a stored value and its column declaration into what a view, a text export or a workbook
 * needs. Models enter through roleData, which picks a helper by role; the text roles end in
 * displayText, which hands currency to formatNumber and falls back on FieldValue::toText. A number
 * format is split at semicolons into sections, and formatNumber and workbookNumberFormat read the
 * same parsed form, so both treat an empty section alike. An invalid variant means there is
 * nothing to show or, as an export value, that the cell is text.
 */
#include "admin/common/data/CellFormat.h"

#include "admin/common/data/FieldValue.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace {

// A section of a number format, cut into a digit pattern and the literal text around it. When
// hasDigits is false the section is pure text and the number itself is not written.
struct NumberSection {
    QString prefix;
    QString suffix;
    int decimals = 0;
    bool grouping = false;
    bool hasDigits = false;
};

// The span from the first to the last digit character is the pattern, and what lies outside it is
// literal. "¥,0.00" gives the prefix "¥", grouping and 2 decimals.
NumberSection parseSection(const QString& section)
{
    NumberSection s;
    const auto isDigitChar = [](QChar c) { return c == '0' || c == '#' || c == ',' || c == '.'; };
    qsizetype first = 0;
    while (first < section.size() && !isDigitChar(section[first]))
        ++first;
    // Without a digit character first equals the size and this loop does not run, so the whole
    // section becomes the prefix and the pattern stays empty.
    qsizetype last = section.size() - 1;
    while (last >= first && !isDigitChar(section[last]))
        --last;
    // Quotes are dropped, so a section made of two quotes leaves both literals empty and shows
    // nothing.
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

// Expects a magnitude: the caller has already settled the sign. With grouping and 2 decimals,
// 1234.5 gives "1,234.50".
QString applySection(const NumberSection& s, double magnitude)
{
    if (!s.hasDigits)
        return s.prefix + s.suffix;
    if (!s.grouping) // the C locale without separators writes what QString::number does
        return s.prefix + QString::number(magnitude, 'f', s.decimals) + s.suffix;
    QLocale c = QLocale::c();
    // The C locale omits group separators by default; clearing its options turns them on.
    c.setNumberOptions(QLocale::NumberOptions());
    return s.prefix + c.toString(magnitude, 'f', s.decimals) + s.suffix;
}

// The two lists run in parallel, an entry for each part between semicolons. Splitting yields at
// least one part, so sections[0] exists after a parse.
struct ParsedFormat {
    QString format;
    QList<NumberSection> sections;
    QList<bool> given; // the section is present and not empty
};

// Lists format whole columns with one format: the last one parsed is kept.
const ParsedFormat& parsedFormat(const QString& format)
{
    // The returned reference points at this one object, and a call with another format overwrites
    // it, so a caller must finish with it first. Empty sections mark the state before the first
    // parse.
    static ParsedFormat last;
    if (last.sections.isEmpty() || last.format != format) {
        last.format = format;
        last.sections.clear();
        last.given.clear();
        for (const QString& section : format.split(';')) {
            last.sections << parseSection(section);
            last.given << !section.isEmpty();
        }
    }
    return last;
}

// Tells whether a minus sign still makes sense after rounding: -0.001 under "0.00" becomes "0.00"
// and gets none.
bool showsNonZeroDigit(const QString& text)
{
    for (QChar c : text)
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            return true;
    return false;
}

// The date part of FieldValue::toText, without its printf for each cell.
QString dateText(const QVariant& value)
{
    const QDate d = value.toDateTime().date();
    const int year = d.year();
    // Four digits can write the years 0 to 9999; other years and invalid dates take the general
    // text, cut to ten characters.
    if (!d.isValid() || year < 0 || year > 9999)
        return FieldValue::toText(value).left(10);
    const char16_t text[10] = {char16_t(u'0' + year / 1000),
                               char16_t(u'0' + year / 100 % 10),
                               char16_t(u'0' + year / 10 % 10),
                               char16_t(u'0' + year % 10),
                               u'-',
                               char16_t(u'0' + d.month() / 10),
                               char16_t(u'0' + d.month() % 10),
                               u'-',
                               char16_t(u'0' + d.day() / 10),
                               char16_t(u'0' + d.day() % 10)};
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

} // namespace

namespace CellFormat {

QString formatNumber(double value, const QString& format)
{
    if (format.isEmpty())
        return QString::number(value, 'g', 15);
    const ParsedFormat& parsed = parsedFormat(format);
    // Zero uses the third section when that is present and not empty, otherwise the first. Two
    // quotes count as given, so they blank the cell at zero.
    if (value == 0 && parsed.sections.size() > 2 && parsed.given[2])
        return applySection(parsed.sections[2], 0);
    // The negative section brings its own sign, hence the absolute value: -1234.5 with
    // "#,##0.00;-#,##0.00" gives "-1,234.50", the minus coming from the prefix.
    if (value < 0 && parsed.sections.size() > 1 && parsed.given[1])
        return applySection(parsed.sections[1], std::fabs(value));
    // Without a negative section the minus goes before the whole text, prefix included: -5 with
    // "¥,0.00" gives "-¥5.00".
    const QString text = applySection(parsed.sections[0], std::fabs(value));
    return value < 0 && showsNonZeroDigit(text) ? QStringLiteral("-") + text : text;
}

QString displayText(const GridColumn& column, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (column.kind) {
    // The box itself shows the value through Qt::CheckStateRole, so no text stands beside it.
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
            return dateText(value);
        break;
    case GridColumn::Kind::Currency: {
        bool ok = false;
        // A value that does not convert to a number leaves the switch and shows as its plain text.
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

// Compares as text, so a stored number 1 matches a checkedValue of "1". Null is unchecked even if
// checkedValue is empty.
bool isChecked(const GridColumn& column, const QVariant& value)
{
    return value.isValid() && !value.isNull() && FieldValue::toText(value) == column.checkedValue;
}

QString exportText(const GridColumn& column, const QVariant& value)
{
    if (column.kind == GridColumn::Kind::CheckBox)
        return isChecked(column, value) ? QStringLiteral("是") : QStringLiteral("否");
    return displayText(column, value);
}

QVariant exportValue(const GridColumn& column, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (column.kind) {
    case GridColumn::Kind::CheckBox:
    case GridColumn::Kind::ImageCombo:
    case GridColumn::Kind::Memo:
        return {};
    case GridColumn::Kind::Currency:
    case GridColumn::Kind::Spin: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        // Unlike the default branch below, this converts text that holds a number. Infinity and
        // NaN are left to the text.
        return ok && std::isfinite(d) ? QVariant(d) : QVariant();
    }
    default:
        break;
    }
    const bool dateOnly = column.kind == GridColumn::Kind::Date;
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        if (!value.toDateTime().isValid())
            return {};
        // A date column drops the time of day, so 14:30 on a day is exported as midnight of that
        // day.
        return dateOnly ? QDateTime(value.toDateTime().date(), QTime(0, 0)) : value;
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        // a code kept as text ("00007") arrives as a string and stays text
        return std::isfinite(value.toDouble()) ? QVariant(value.toDouble()) : QVariant();
    default:
        return {};
    }
}

// Builds the workbook format from the parsed sections. "0.00;;''" becomes 0.00;-0.00; with an
// empty last part: the second section is missing and gets a minus, the third is literal text that
// comes out empty.
QString workbookNumberFormat(const GridColumn& column, const QVariant& value)
{
    if (column.kind == GridColumn::Kind::Date)
        return QStringLiteral("yyyy-mm-dd");
    if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate)
        return QStringLiteral("yyyy-mm-dd hh:mm:ss");
    if (column.kind != GridColumn::Kind::Currency)
        return {};
    const QString format =
        column.displayFormat.isEmpty() ? QStringLiteral("0.00") : column.displayFormat;
    // Literals are quoted so that the workbook does not read their letters as format codes.
    const auto quoted = [](const QString& text) {
        return text.isEmpty() ? QString() : QLatin1Char('"') + text + QLatin1Char('"');
    };
    const auto section = [&quoted](const NumberSection& s) {
        if (!s.hasDigits)
            return quoted(s.prefix + s.suffix);
        QString digits = s.grouping ? QStringLiteral("#,##0") : QStringLiteral("0");
        if (s.decimals > 0)
            digits += QLatin1Char('.') + QString(s.decimals, QLatin1Char('0'));
        return quoted(s.prefix) + digits + quoted(s.suffix);
    };
    const ParsedFormat& parsed = parsedFormat(format);
    const QString positive = section(parsed.sections[0]);
    if (parsed.sections.size() == 1)
        return positive;
    // An empty section shows as the first one does, as formatNumber writes it.
    QStringList sections{positive};
    sections << (parsed.given[1] ? section(parsed.sections[1]) : QStringLiteral("-") + positive);
    if (parsed.sections.size() > 2)
        sections << (parsed.given[2] ? section(parsed.sections[2]) : positive);
    return sections.join(QLatin1Char(';'));
}

QVariant roleData(const GridColumn& column, const QVariant& value, int role, bool cellHints)
{
    switch (role) {
    case ExportValueRole:
        return exportValue(column, value);
    case ExportNumberFormatRole:
        return workbookNumberFormat(column, value);
    case Qt::DisplayRole: {
        const QString text = displayText(column, value);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case ExportTextRole:
        return exportText(column, value);
    case Qt::EditRole:
        if (value.typeId() == QMetaType::QDateTime) { // editors work in local time
            const QDateTime dt = value.toDateTime();
            if (column.kind == GridColumn::Kind::Date)
                return dt.date();
            // Keeps the wall clock and drops the time zone: 09:30 UTC is handed to the editor as
            // 09:30 local time.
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
    // A check box is toggled in place through Qt::CheckStateRole, so it does not also get the flag
    // that opens an editor.
    if (column.kind == GridColumn::Kind::CheckBox)
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

QString checkedText(const GridColumn& column, const QVariant& checkState)
{
    return checkState.toInt() == Qt::Checked ? column.checkedValue : column.uncheckedValue;
}

} // namespace CellFormat
