/*
 * Shows one data set as a tree linked by key and parent fields, and keeps the tree's current node
 * and the data set's row together. Selecting a node moves the data set, while showDataSetRow goes
 * the other way and does nothing if the node is already current. Each model reset would close the
 * tree, so open branches are saved by key before it and reopened after it. The search walks all
 * nodes, open or closed, and starts from the current one. setDataSet comes first, since it
 * supplies the model the rest works on.
 */
#include "admin/common/views/TreeListView.h"

#include "admin/common/data/DataSetTreeModel.h"
#include "admin/common/views/FixedRowHeightDelegate.h"
#include "admin/common/views/ListLayout.h"
#include "admin/common/views/ViewSettings.h"

TreeListView::TreeListView(QWidget* parent) : DataSetView(parent)
{
    setUniformRowHeights(true);
    // The column is looked up at each call because there is no model yet at construction.
    setItemDelegate(new FixedRowHeightDelegate(
        [this](int column) { return m_model ? m_model->column(column) : nullptr; }, &m_rowHeight,
        this));
}

void TreeListView::setDataSet(ClientDataSet* dataSet, const QString& keyField,
                              const QString& parentField, const QString& rootValue,
                              QList<GridColumn> columns)
{
    // Comes before the connections below, which need the new model and its selection model.
    adoptModel(
        new DataSetTreeModel(dataSet, keyField, parentField, rootValue, std::move(columns), this));
    // Keys from the earlier data set must not open branches in this one.
    m_expandedKeys.clear();
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { moveDataSetTo(m_model->rowForIndex(current)); });
    // Every row change rebuilds the tree: the open branches are carried over by key.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
            &TreeListView::rememberExpanded);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TreeListView::restoreExpanded);
    // The model is the context object, so this connection ends with it. Without the m_restoring
    // test, reopening fifty branches would fit the columns fifty times.
    connect(this, &QTreeView::expanded, m_model, [this] {
        if (m_restoring) // an opened branch may show longer cells; nothing shrinks
            return;
        // Named so that it lasts to the end of the block; a temporary would be gone before
        // fitColumns ran.
        const ListLayout::Fit fit(this);
        ViewSettings::fitColumns(this, header(), m_model->columns(), true);
    });
    followModel(dataSet);
}

DataSetTreeModel* TreeListView::treeModel() const { return m_model; }

void TreeListView::setRowHeight(int pixels)
{
    m_rowHeight = pixels;
    doItemsLayout();
}

void TreeListView::applyColumnLayout()
{
    if (!m_model)
        return;
    const ListLayout::Fit fit(this); // the operator's widths go over the declared ones
    // Visibility goes first because updateTreePosition looks for the first column that is not
    // hidden.
    ViewSettings::applyVisibility(this, m_model->columns());
    updateTreePosition(); // the branch column's hint includes the indentation
    ViewSettings::fitColumns(this, header(), m_model->columns());
}

// Looks at every node, so a branch left open under a closed parent is remembered too.
void TreeListView::rememberExpanded()
{
    m_expandedKeys.clear();
    for (const QModelIndex& node : nodesInAbsoluteOrder())
        if (isExpanded(node))
            m_expandedKeys.insert(m_model->keyOf(node));
}

void TreeListView::restoreExpanded()
{
    if (m_expandedKeys.isEmpty())
        return;
    m_restoring = true;
    // Keys that are gone, or whose node has lost its children, are passed over.
    for (const QModelIndex& node : nodesInAbsoluteOrder())
        if (m_expandedKeys.contains(m_model->keyOf(node)) && m_model->hasChildren(node))
            expand(node);
    m_restoring = false;
    m_expandedKeys.clear();
}

// With columns 0 and 1 hidden the branches are drawn in column 2; left in a hidden column they
// would not be seen. If all are hidden, column 0 is used.
void TreeListView::updateTreePosition()
{
    const int columns = m_model ? m_model->columnCount() : 0;
    int first = 0;
    while (first < columns && isColumnHidden(first))
        ++first;
    setTreePosition(first < columns ? first : 0);
}

QString TreeListView::nodeText(const QModelIndex& node, const QString& field) const
{
    const int column = columnByField(field);
    if (column < 0)
        return {};
    const QVariant value = node.siblingAtColumn(column).data(Qt::DisplayRole);
    return value.isNull() ? QString() : value.toString();
}

// One matching field is enough, and case counts. Empty text is contained in every string, which is
// why findNextNode turns it away first.
bool TreeListView::nodeMatches(const QModelIndex& node, const QString& text,
                               const QStringList& fields) const
{
    for (const QString& field : fields)
        if (nodeText(node, field).contains(text, Qt::CaseSensitive))
            return true;
    return false;
}

// Depth first, each parent before its children: A with children A1 and A2, followed by B, gives A,
// A1, A2, B. Rows are pushed last to first so that takeLast yields the first row next.
QList<QModelIndex> TreeListView::nodesInAbsoluteOrder() const
{
    QList<QModelIndex> nodes;
    if (!model())
        return nodes;
    QList<QModelIndex> pending;
    for (int row = model()->rowCount() - 1; row >= 0; --row)
        pending.append(model()->index(row, 0));
    while (!pending.isEmpty()) {
        const QModelIndex node = pending.takeLast();
        nodes.append(node);
        for (int row = model()->rowCount(node) - 1; row >= 0; --row)
            pending.append(model()->index(row, 0, node));
    }
    return nodes;
}

void TreeListView::focusNode(const QModelIndex& node)
{
    setCurrentIndex(node);
    scrollTo(node);
}

// Starts after the current node if that matches, otherwise from the top, and does not wrap. With
// matches at positions 1 and 4: from 1 it finds 4, from 4 it returns Finished, from 2 it goes back
// to 1.
TreeListView::FindResult TreeListView::findNextNode(const QString& text, const QStringList& fields)
{
    // The node list holds column 0 indexes; with another column indexOf would return -1 and the
    // search would restart at the top.
    const QModelIndex focused = currentIndex().siblingAtColumn(0);
    if (text.isEmpty() || !focused.isValid())
        return FindResult::Skipped;
    const QList<QModelIndex> nodes = nodesInAbsoluteOrder();
    const bool fromFocused = nodeMatches(focused, text, fields);
    if (fromFocused && model()->hasChildren(focused))
        expand(focused);
    for (qsizetype i = fromFocused ? nodes.indexOf(focused) + 1 : 0; i < nodes.size(); ++i) {
        if (!nodeMatches(nodes[i], text, fields))
            continue;
        focusNode(nodes[i]);
        if (!fromFocused && nodes[i].parent().isValid()) {
            expandRecursively(nodes[i].parent());
            // Opening the branches may have pushed the node out of sight, so it is scrolled to
            // again.
            focusNode(nodes[i]);
        }
        return FindResult::Found;
    }
    return FindResult::Finished;
}

void TreeListView::showDataSetRow(int row)
{
    // Keeps the current column, so following the data set does not jump sideways; with no current
    // index the column is -1 and becomes 0.
    const QModelIndex target = m_model->indexForRow(row, qMax(0, currentIndex().column()));
    if (!target.isValid()) {
        selectionModel()->clear();
    } else if (m_model->rowForIndex(currentIndex()) != row) {
        setCurrentIndex(target);
        scrollTo(target);
    }
}
