/*
 * Keeps the column declarations of a grid or tree model and addresses them by position. The
 * setters report whether a change was made, so that a model knows when to notify its views.
 * writeCell carries one cell edit through the data set's edit, set and post steps and turns a
 * refusal into a message.
 */
#include "admin/common/data/GridColumnList.h"

#include "admin/common/data/CellFormat.h"
#include "admin/common/data/ClientDataSet.h"

GridColumnList::GridColumnList(QList<GridColumn> columns) : m_columns(std::move(columns)) { }

const GridColumn* GridColumnList::at(int index) const
{
    return index >= 0 && index < m_columns.size() ? &m_columns[index] : nullptr;
}

int GridColumnList::byField(const QString& field) const
{
    // The first match wins when two columns show the same field. Only the argument is trimmed, not
    // the declared name.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool GridColumnList::setCaption(int column, const QString& caption)
{
    if (column < 0 || column >= m_columns.size())
        return false;
    m_columns[column].caption = caption;
    return true;
}

bool GridColumnList::setVisible(int column, bool visible)
{
    // An unchanged state also gives false, unlike in setCaption, which returns true even for an
    // equal caption.
    if (column < 0 || column >= m_columns.size() || m_columns[column].visible == visible)
        return false;
    m_columns[column].visible = visible;
    return true;
}

bool GridColumnList::setItems(int column, QList<ImageComboItem> items)
{
    if (column < 0 || column >= m_columns.size())
        return false;
    m_columns[column].items = std::move(items);
    return true;
}

QList<int> GridColumnList::fieldIndexes(const ClientDataSet* dataSet) const
{
    QList<int> indexes;
    // Adds an entry for every column, even without a data set, so the result can be indexed by
    // column number.
    for (const GridColumn& c : m_columns)
        indexes << (dataSet ? dataSet->fieldIndex(c.field) : -1);
    return indexes;
}

bool GridColumnList::writeCell(ClientDataSet& dataSet, int row, int column, const QVariant& value,
                               int role, std::optional<QString>& refusal) const
{
    const GridColumn* declared = at(column);
    if (!declared)
        return false;
    const bool isCheck = declared->kind == GridColumn::Kind::CheckBox;
    // A check box is edited by its check state alone and other kinds by text or value alone. The
    // column's editable flag is not consulted here.
    if ((isCheck && role != Qt::CheckStateRole) || (!isCheck && role != Qt::EditRole))
        return false;
    const QVariant stored = isCheck ? QVariant(CellFormat::checkedText(*declared, value)) : value;
    try { // a view calls this from the event loop: nothing may escape
        // The bookmark is read before the cursor moves, while row still means the row the user
        // edited.
        if (!dataSet.gotoBookmark(dataSet.bookmarkAt(row)))
            return false;
        dataSet.edit();
        dataSet.setValue(declared->field, stored);
        dataSet.post();
        return true;
    } catch (const DataSetError& e) {
        dataSet.cancel();
        // Set only for a refusal; the other false results leave it untouched, so a caller can tell
        // them apart.
        refusal = e.message();
        return false;
    }
}
