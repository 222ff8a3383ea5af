/*
 * Shows a ClientDataSet as a flat table whose rows match the data set's visible rows one to one.
 * The model keeps its own row count, because Qt must see the old count until an insert or removal
 * has been announced. The about-to handlers open such a change and set a flag; the done handlers
 * adjust the count and close it, or reset the model when nothing was opened.
 */
#include "admin/common/data/DataSetModel.h"

DataSetModel::DataSetModel(ClientDataSet* dataSet, QList<GridColumn> columns, QObject* parent)
    : DataSetItemModel(dataSet, std::move(columns), parent)
{
    connectDataSet();
    resolveFields();
    m_rowCount = m_dataSet ? m_dataSet->recordCount() : 0;
}

void DataSetModel::connectDataSet()
{
    if (!m_dataSet)
        return;
    connect(m_dataSet, &ClientDataSet::structureChanged, this, &DataSetModel::resetFromDataSet);
    connect(m_dataSet, &ClientDataSet::dataReset, this, &DataSetModel::resetFromDataSet);
    connect(m_dataSet, &ClientDataSet::rowChanged, this, &DataSetModel::onRowChanged);
    connect(m_dataSet, &ClientDataSet::rowsAboutToBeInserted, this,
            &DataSetModel::onRowsAboutToBeInserted);
    connect(m_dataSet, &ClientDataSet::rowsAboutToBeRemoved, this,
            &DataSetModel::onRowsAboutToBeRemoved);
    connect(m_dataSet, &ClientDataSet::rowsInserted, this, &DataSetModel::onRowsInserted);
    connect(m_dataSet, &ClientDataSet::rowsRemoved, this, &DataSetModel::onRowsRemoved);
    connect(m_dataSet, &QObject::destroyed, this, [this] { // its members are gone already
        m_dataSet = nullptr;
        resetFromDataSet();
    });
}

// recNo counts from 1 and model rows from 0, so recNo 1 is row 0 and recNo 0 gives -1, for which
// currentIndex returns an invalid index.
int DataSetModel::currentRow() const { return m_dataSet ? m_dataSet->recNo() - 1 : -1; }

QModelIndex DataSetModel::currentIndex(int column) const { return index(currentRow(), column); }

void DataSetModel::setColumns(QList<GridColumn> columns)
{
    beginResetModel();
    m_columns = GridColumnList(std::move(columns));
    // Field indexes are kept per column, so they must be resolved again for the new list before
    // the reset ends and views read cells.
    resolveFields();
    m_rowCount = m_dataSet ? m_dataSet->recordCount() : 0;
    endResetModel();
}

void DataSetModel::setReadOnly(bool on)
{
    m_readOnly = on;
    // The flags of the cells depend on the read-only state, so the whole grid is reported as
    // changed.
    if (m_rowCount > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rowCount - 1, columnCount() - 1));
}

bool DataSetModel::readOnly() const { return m_readOnly; }

void DataSetModel::resolveFields() { m_fieldIndexes = m_columns.fieldIndexes(m_dataSet); }

void DataSetModel::resetFromDataSet()
{
    beginResetModel();
    resolveFields();
    m_rowCount = m_dataSet ? m_dataSet->recordCount() : 0;
    endResetModel();
}

void DataSetModel::onRowChanged(int row)
{
    if (row >= 0 && row < m_rowCount && !m_columns.isEmpty())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DataSetModel::onRowsAboutToBeInserted(int first, int last)
{
    // first may equal the row count, which is an append: with 3 rows, first 3 is valid and first 4
    // is not.
    if (first < 0 || first > m_rowCount || last < first)
        return; // out of step: onRowsInserted resets
    beginInsertRows({}, first, last);
    m_inserting = true;
}

void DataSetModel::onRowsAboutToBeRemoved(int first, int last)
{
    // Unlike an insert, a removal must name rows that exist. Returning here leaves the flag unset,
    // so onRowsRemoved resets.
    if (first < 0 || last >= m_rowCount || last < first)
        return;
    beginRemoveRows({}, first, last);
    m_removing = true;
}

void DataSetModel::onRowsInserted(int first, int last)
{
    if (!std::exchange(m_inserting, false)) {
        resetFromDataSet();
        return;
    }
    // The count changes between the begin and end calls, as Qt requires. Both bounds are
    // inclusive: first 2 and last 4 add 3 rows.
    m_rowCount += last - first + 1;
    endInsertRows();
}

void DataSetModel::onRowsRemoved(int first, int last)
{
    if (!std::exchange(m_removing, false)) {
        resetFromDataSet();
        return;
    }
    m_rowCount -= last - first + 1;
    endRemoveRows();
}

bool DataSetModel::isCell(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this && index.row() < m_rowCount
           && index.column() < m_columns.size();
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    // Cells of a table have no children, so any valid parent reports none.
    return parent.isValid() ? 0 : m_rowCount;
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    return isCell(index) ? cellData(index.row(), index.column(), role) : QVariant();
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    return isCell(index) && writeCell(index, index.row(), value, role);
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    return isCell(index) ? cellFlags(index.column()) : Qt::NoItemFlags;
}

std::unique_ptr<QAbstractItemModel> DataSetModel::likeOver(ClientDataSet* rows) const
{
    // The new model takes its row count and field indexes from the given rows; only the column
    // layout comes from here.
    return std::make_unique<DataSetModel>(rows, columns());
}
