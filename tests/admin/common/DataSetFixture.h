/*
 * Supplies the member-type rows that several tests share and a helper that reads one column as
 * texts. The rows include null flags and one record marked "D", so null handling and filters have
 * something to act on.
 */
#pragma once

#include "admin/common/data/ClientDataSet.h"

#include <QDateTime>

// A small member-type list: three live rows and one soft-deleted row.
inline QList<FieldDef> memberTypeFields()
{
    return {{"ORG_TYPE_ID", FieldType::String, 20},
            {"ORG_TYPE_NAME", FieldType::String, 40},
            {"BUYER_FLAG", FieldType::String, 1},
            {"LAST_OPERATE", FieldType::String, 1},
            {"SORT_NO", FieldType::Integer, 0}};
}

inline void loadMemberTypes(ClientDataSet& ds)
{
    ds.loadRows(memberTypeFields(), {{"T1", "医院", "1", QVariant(), 1},
                                     {"T2", "药房", "0", "1", 2},
                                     {"T3", "已删", "1", "D", 3},
                                     {"T4", "商业", QVariant(), QVariant(), 4}});
}

// Reads by row number, so the cursor stays put. Under a filter it lists the shown rows only, and a
// null comes out as an empty text.
inline QStringList columnValues(ClientDataSet& ds, const QString& field)
{
    QStringList out;
    const int f = ds.fieldIndex(field);
    for (int r = 0; r < ds.recordCount(); ++r)
        out << ds.valueAt(r, f).toString();
    return out;
}
