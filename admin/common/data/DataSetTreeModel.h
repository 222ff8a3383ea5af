#pragma once

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/DataSetItemModel.h"

#include <QAbstractItemModel>

#include <memory>

// A tree over a ClientDataSet: each visible row is a node, placed under the row whose key
// field equals its parent field. A row whose parent is empty, equals the root value, or is
// not among the loaded keys is a top-level node; so is the first row met of a parent cycle
// (the cycle is cut there), so bad data never hangs or hides rows. A repeated key takes
// its children to the first row with that key. Children keep the data set's row order.
// Value edits of a row update its cells; row inserts, removals, reloads and changes of a
// key or parent value rebuild the tree.
class DataSetTreeModel : public DataSetItemModel<QAbstractItemModel, DataSetTreeModel> {
    Q_OBJECT
public:
    DataSetTreeModel(ClientDataSet* dataSet, const QString& keyField, const QString& parentField,
                     const QString& rootValue, QList<GridColumn> columns,
                     QObject* parent = nullptr);

    // A model laid out like this one over other rows: a page fetched again for an export.
    std::unique_ptr<QAbstractItemModel> likeOver(ClientDataSet* rows) const;
    void setColumns(QList<GridColumn> columns);
    void setReadOnly(bool on);

    // Between tree nodes and the data set's visible rows (0-based).
    QModelIndex indexForRow(int dataSetRow, int column = 0) const;
    int rowForIndex(const QModelIndex& index) const; // -1 for an invalid index
    // The node's key as the tree was built: still right while a reset is announced, when
    // the data set may already hold other rows.
    QString keyOf(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    void editFailed(const QString& message);
    void columnVisibilityChanged(int column, bool visible);

private:
    struct Node {
        int row = -1; // visible data-set row
        int parent = -1; // node index, -1 at top level
        int position = 0; // position among its siblings
        QString key;
        QString parentKey;
        QList<int> children;
    };

    void rebuild();
    void beginRowChange();
    void endRowChange();
    void buildNodes();
    void attachOrphans();
    void onRowChanged(int row);
    const QList<int>& siblingsOf(int parentNode) const;
    QString textOf(int row, int field) const;
    bool isNode(const QModelIndex& index) const;

    QString m_keyField;
    QString m_parentField;
    QString m_rootValue;
    QList<Node> m_nodes; // node i shows visible row i
    QList<int> m_top;
    bool m_changing = false;
};
