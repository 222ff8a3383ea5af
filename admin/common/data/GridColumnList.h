#pragma once

#include "admin/common/data/GridColumn.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class ClientDataSet;

// The declared columns of a table or tree model over a ClientDataSet, with what both models
// do with them: look-ups, caption and visibility changes, the data-set field of each column,
// and writing a cell edit through the data set.
class GridColumnList {
public:
    explicit GridColumnList(QList<GridColumn> columns = {});

    const QList<GridColumn>& all() const { return m_columns; }
    int size() const { return int(m_columns.size()); }
    bool isEmpty() const { return m_columns.isEmpty(); }
    const GridColumn& operator[](int index) const { return m_columns[index]; }
    const GridColumn* at(int index) const; // nullptr when out of range
    int byField(const QString& field) const; // case-insensitive, -1 when absent

    // False when the column is out of range (or, for visibility, already so).
    bool setCaption(int column, const QString& caption);
    bool setVisible(int column, bool visible);
    bool setItems(int column, QList<ImageComboItem> items);

    // The data-set field index of each column, -1 where the data set has no such field.
    QList<int> fieldIndexes(const ClientDataSet* dataSet) const;

    // Writes an edit of role into the visible row's field: a check box stores its checked
    // or unchecked text, other columns take EditRole values. The row is found by identity,
    // since posting another row's pending edit may hide it and shift the rows. Returns
    // false when the column takes no such edit or the row is gone; a refused edit is
    // cancelled and its message put into refusal.
    bool writeCell(ClientDataSet& dataSet, int row, int column, const QVariant& value, int role,
                   std::optional<QString>& refusal) const;

private:
    QList<GridColumn> m_columns;
};
