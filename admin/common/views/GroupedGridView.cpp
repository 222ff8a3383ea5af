/*
 * Shows a data set as a tree of open groups and keeps the tree's current row and the data set's
 * cursor in step. A move in the view goes through currentChanged to moveDataSetTo; a move of the
 * cursor comes back through showDataSetRow. Each model reset opens the groups again, and that
 * connection must be made before followModel.
 */
#include "admin/common/views/GroupedGridView.h"

#include "admin/common/views/FixedRowHeightDelegate.h"
#include "admin/common/views/ListExport.h"
#include "admin/common/views/ListLayout.h"
#include "admin/common/views/ViewSettings.h"

GroupedGridView::GroupedGridView(QWidget* parent) : DataSetView(parent)
{
    setUniformRowHeights(true);
    setRootIsDecorated(true);
    setItemsExpandable(true);
    // The delegate gets the address of m_rowHeight, so setRowHeight needs no new delegate, just a
    // new layout.
    setItemDelegate(new FixedRowHeightDelegate(
        [this](int column) { return m_model ? m_model->column(column) : nullptr; }, &m_rowHeight,
        this));
    // Groups span the whole list, so a paged one is fetched whole before it is written.
    ListExport::setPagedList(this, [this] {
        return ListExport::PagedList{
            dataSet(), [this](ClientDataSet& rows) { return m_model->likeOver(&rows); }, true};
    });
}

void GroupedGridView::setDataSet(ClientDataSet* dataSet, const QString& groupField,
                                 const QString& groupCaption, QList<GridColumn> columns)
{
    adoptModel(new DataSetGroupModel(dataSet, groupField, groupCaption, std::move(columns), this));
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // A group row gives a negative row: the cursor stays, but highlightChanged is
                // still emitted.
                const int row = m_model->rowForIndex(current);
                if (row >= 0)
                    moveDataSetTo(row);
                emit highlightChanged();
            });
    // Opened before the cursor is shown again and the columns fitted to the rows.
    connect(m_model, &QAbstractItemModel::modelReset, this, &GroupedGridView::openGroups);
    openGroups(); // the first fit too measures open groups, as every later one does
    followModel(dataSet);
}

DataSetGroupModel* GroupedGridView::groupModel() const { return m_model; }

int GroupedGridView::highlightedRow() const
{
    const int row = m_model ? m_model->rowForIndex(currentIndex()) : -1;
    const ClientDataSet* ds = dataSet();
    // recNo() counts from 1, so row 4 is reported only while recNo() is 5.
    return row >= 0 && ds && ds->recNo() == row + 1 ? row : -1;
}

void GroupedGridView::setRowHeight(int pixels)
{
    m_rowHeight = pixels;
    doItemsLayout();
}

void GroupedGridView::openGroups()
{
    for (int group = 0; group < m_model->groupCount(); ++group) {
        // QTreeView forgets spans and open branches on a reset, so both are set again.
        setFirstColumnSpanned(group, {}, true);
        expand(m_model->index(group, 0));
    }
}

void GroupedGridView::applyColumnLayout()
{
    if (!m_model)
        return;
    const ListLayout::Fit fit(this); // the operator's widths go over the declared ones
    ViewSettings::applyColumns(this, header(), m_model->columns());
}

void GroupedGridView::showDataSetRow(int row)
{
    // Keeps the current column; without a current index column() is -1 and becomes 0.
    const QModelIndex target = m_model->indexForRow(row, qMax(0, currentIndex().column()));
    if (!target.isValid()) {
        selectionModel()->clear();
    } else if (m_model->rowForIndex(currentIndex()) != row) {
        // Reached only when the row differs, which stops the two directions from calling each
        // other endlessly.
        setCurrentIndex(target);
        scrollTo(target);
    }
}
