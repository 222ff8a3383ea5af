#pragma once

#include "admin/common/data/GridColumn.h"

#include <QVariant>

// How a declared column shows a stored value; shared by the table and tree models.
namespace CellFormat {

// A cell's text as a list export writes it (check boxes as 是/否), in one model call.
inline constexpr int ExportTextRole = Qt::UserRole + 0x100;

// A cell as a workbook keeps it: a number (double) or a date and time (QDateTime); invalid
// where the cell is text. Its number format, in a workbook's syntax, under the next role.
inline constexpr int ExportValueRole = Qt::UserRole + 0x101;
inline constexpr int ExportNumberFormatRole = Qt::UserRole + 0x102;

// Delphi-style number format: "0.00", ",0.00", "¥,0.00", "#,##0.00;-#,##0.00;''".
QString formatNumber(double value, const QString& format);

QString displayText(const GridColumn& column, const QVariant& value);
bool isChecked(const GridColumn& column, const QVariant& value);
QString exportText(const GridColumn& column, const QVariant& value);
QVariant exportValue(const GridColumn& column, const QVariant& value);
// The display format as a workbook writes it ("¥,0.00" is "\"¥\"#,##0.00"); empty: General.
QString workbookNumberFormat(const GridColumn& column, const QVariant& value);

// The value of a model role for a cell; cellHints adds the text as tool tip.
QVariant roleData(const GridColumn& column, const QVariant& value, int role, bool cellHints);

// Item flags from the declaration; readOnly turns editing off for the whole view.
Qt::ItemFlags flags(const GridColumn& column, bool readOnly);

// What a CheckStateRole edit writes into the field.
QString checkedText(const GridColumn& column, const QVariant& checkState);

} // namespace CellFormat
