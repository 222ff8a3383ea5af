#pragma once

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/DataSetTreeModel.h"
#include "admin/common/data/GridColumn.h"
#include "admin/common/views/DataSetView.h"

#include <QSet>
#include <QStringList>
#include <QTreeView>

// A tree list over one ClientDataSet (key field, parent field, root value; see
// DataSetTreeModel). It owns its model and keeps the data set's cursor and its own
// current node in step both ways; moving the data set to a row inside a collapsed
// branch opens the branch. Open branches stay open when rows are added, removed or
// reloaded (matched by key value). The branches are drawn in the first shown column, so a tree
// whose first columns are hidden still shows its lines.
class TreeListView : public DataSetView<QTreeView, DataSetTreeModel, TreeListView> {
    Q_OBJECT
public:
    explicit TreeListView(QWidget* parent = nullptr);

    void setDataSet(ClientDataSet* dataSet, const QString& keyField, const QString& parentField,
                    const QString& rootValue, QList<GridColumn> columns);
    DataSetTreeModel* treeModel() const;

    void setRowHeight(int pixels); // uniform rows, as the classic tree list draws them

    // A node's text in a field's column; "" when the field or the value is absent.
    QString nodeText(const QModelIndex& node, const QString& field) const;

    // Find next (F3) over every node, collapsed branches included, depth first. When the
    // focused node matches, the search opens it and goes on after it; otherwise it starts
    // from the top and opens the way to the hit. A node matches when one of the fields'
    // texts contains text. Finished means no further node matched: the window says so.
    enum class FindResult { Skipped, Found, Finished };
    FindResult findNextNode(const QString& text, const QStringList& fields);
    QList<QModelIndex> nodesInAbsoluteOrder() const;
    void focusNode(const QModelIndex& node);

signals:
    void enterPressed();
    void dataSetError(const QString& message);

private:
    void applyColumnLayout() override;
    void showDataSetRow(int row) override;
    void updateTreePosition();
    void rememberExpanded();
    void restoreExpanded();
    bool nodeMatches(const QModelIndex& node, const QString& text, const QStringList& fields) const;

    bool m_restoring = false;
    int m_rowHeight = 0;
    QSet<QString> m_expandedKeys;
};
