#pragma once

#include "admin/common/data/CellFormat.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/GridColumnList.h"

#include <QAbstractItemModel>
#include <QPointer>

#include <optional>

// What the table and tree models over a ClientDataSet share: the declared columns, and
// reading and writing a data-set row's cell through them. Base is the Qt model class, Self
// the final class, which declares the signals editFailed and columnVisibilityChanged.
template <class Base, class Self> class DataSetItemModel : public Base {
public:
    DataSetItemModel(ClientDataSet* dataSet, QList<GridColumn> columns, QObject* parent)
        : Base(parent), m_dataSet(dataSet), m_columns(std::move(columns))
    {
    }

    ClientDataSet* dataSet() const { return m_dataSet; }
    const QList<GridColumn>& columns() const { return m_columns.all(); }
    const GridColumn* column(int index) const { return m_columns.at(index); }
    // Case-insensitive, -1 when absent.
    int columnByField(const QString& field) const { return m_columns.byField(field); }
    void setColumnCaption(int column, const QString& caption)
    {
        if (m_columns.setCaption(column, caption))
            emit this->headerDataChanged(Qt::Horizontal, column, column);
    }
    void setColumnVisible(int column, bool visible) // declaration only; views hide it
    {
        if (m_columns.setVisible(column, visible))
            emit static_cast<Self*>(this)->columnVisibilityChanged(column, visible);
    }
    // Items of an image combo column that depend on loaded data; the column's cells show
    // their new texts.
    void setColumnItems(int column, QList<ImageComboItem> items)
    {
        if (m_columns.setItems(column, std::move(items)) && this->rowCount() > 0)
            emit this->dataChanged(this->index(0, column),
                                   this->index(this->rowCount() - 1, column));
    }
    void setCellHints(bool on) { m_cellHints = on; }

    // Column captions, centred over their columns.
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override
    {
        if (orientation == Qt::Horizontal && section >= 0 && section < m_columns.size()) {
            if (role == Qt::DisplayRole)
                return m_columns[section].caption;
            if (role == Qt::TextAlignmentRole)
                return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
            return {};
        }
        return Base::headerData(section, orientation, role);
    }

protected:
    // Data-set row `row` shown in column `column`; the model has checked both.
    QVariant cellData(int row, int column, int role) const
    {
        if (!m_dataSet)
            return {};
        const QVariant value = m_dataSet->valueAt(row, m_fieldIndexes[column]);
        return CellFormat::roleData(m_columns[column], value, role, m_cellHints);
    }

    Qt::ItemFlags cellFlags(int column) const
    {
        return CellFormat::flags(m_columns[column], m_readOnly);
    }

    // An edit of index, which shows data-set row `row`, goes through the data set; a refusal
    // reaches the operator through editFailed.
    bool writeCell(const QModelIndex& index, int row, const QVariant& value, int role)
    {
        if (!m_dataSet || !(this->flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
            return false;
        std::optional<QString> refusal;
        if (m_columns.writeCell(*m_dataSet, row, index.column(), value, role, refusal))
            return true;
        if (refusal)
            emit static_cast<Self*>(this)->editFailed(*refusal);
        return false;
    }

    QPointer<ClientDataSet> m_dataSet;
    GridColumnList m_columns;
    QList<int> m_fieldIndexes; // data-set field of each column, -1 when absent
    bool m_readOnly = false;
    bool m_cellHints = false;
};
