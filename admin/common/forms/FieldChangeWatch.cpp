/*
 * Keeps the last seen text of one field per row, keyed by bookmark, and compares it whenever the
 * data set signals a row change. A reload or a change of structure rebuilds that memory without
 * reporting anything.
 */
#include "admin/common/forms/FieldChangeWatch.h"

#include "admin/common/forms/ErrorReporting.h"

#include <QScopedValueRollback>

#include <utility>

FieldChangeWatch::FieldChangeWatch(ClientDataSet* rows, QString field,
                                   std::function<void(int row)> onChange, QObject* owner)
    : QObject(owner), m_rows(rows), m_field(std::move(field)), m_onChange(std::move(onChange))
{
    connect(rows, &ClientDataSet::rowChanged, this, Guarded([this](int row) { rowChanged(row); }));
    connect(rows, &ClientDataSet::dataReset, this, &FieldChangeWatch::rememberAll);
    connect(rows, &ClientDataSet::structureChanged, this, &FieldChangeWatch::rememberAll);
}

void FieldChangeWatch::rememberAll()
{
    m_seen.clear();
    if (!m_rows->active())
        return;
    const int column = m_rows->fieldIndex(m_field);
    for (int row = 0; row < m_rows->recordCount(); ++row)
        m_seen.insert(m_rows->bookmarkAt(row), m_rows->valueAt(row, column).toString());
}

void FieldChangeWatch::rowChanged(int row)
{
    if (m_reporting)
        return;
    const ClientDataSet::Bookmark mark = m_rows->bookmarkAt(row);
    const QString value = m_rows->valueAt(row, m_rows->fieldIndex(m_field)).toString();
    // An unknown bookmark yields an empty string, so a new row with an empty field is not
    // reported.
    if (m_seen.value(mark) == value)
        return;
    m_seen.insert(mark, value);
    // The rollback clears the flag even when onChange throws; otherwise later changes would go
    // unreported.
    const QScopedValueRollback<bool> reporting(m_reporting, true);
    m_onChange(row);
}
