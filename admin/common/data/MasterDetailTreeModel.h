#pragma once

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/GridColumn.h"

#include <QAbstractItemModel>
#include <QPointer>

// One level of a master-detail chain: its data set and columns, and how its rows hang
// under the rows of the level above (empty fields: the data set's own master link).
struct DetailLevel {
    ClientDataSet* dataSet = nullptr;
    QList<GridColumn> columns;
    QString masterFields; // "A;B" of the level above
    QString detailFields; // "A;B" of this level
};

// Every level of a master-detail chain as one expandable tree, the way the drug-store window
// shows organisations, their drug stores and the stores' users. Level 0 lists the visible rows
// of the top data set; under a row come the rows of the next level that match it (through that
// set's display filter, whatever its master cursor), led by a caption row with that level's
// column captions, since a tree has one header. A row without details has no children.
// Read-only; editing happens in the data sets, and the tree follows their changes.
class MasterDetailTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit MasterDetailTreeModel(QList<DetailLevel> levels, QObject* parent = nullptr);

    int levelCount() const;
    const DetailLevel& level(int level) const;
    int levelOf(const QModelIndex& index) const; // -1 for an invalid index
    bool isCaptionRow(const QModelIndex& index) const;
    ClientDataSet::Bookmark bookmarkOf(const QModelIndex& index) const; // 0 for caption rows
    QModelIndex indexOf(int level, ClientDataSet::Bookmark bookmark, int column = 0) const;

    // Makes the row current in its data set and its master rows current above it.
    void moveCursorsTo(const QModelIndex& index);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    struct Node {
        int level = 0;
        ClientDataSet::Bookmark bookmark = 0; // 0: caption row
        int parent = -1;
        int position = 0;
        QList<int> children;
    };
    struct Link {
        QList<int> masterIndexes; // in the level above
        QList<int> detailIndexes; // in this level
    };

    void connectLevel(ClientDataSet* dataSet);
    void onDataSetChanged();
    void onRowChanged();
    void rebuild();
    void buildNodes();
    void addChildren(int node);
    int addNode(int level, ClientDataSet::Bookmark bookmark, int parent);
    Link linkOf(int level) const;
    bool isNode(const QModelIndex& index) const;

    QList<DetailLevel> m_levels;
    QList<QList<int>> m_fieldIndexes; // per level, per column
    QList<Link> m_links; // per level; empty for level 0
    QList<quint64> m_revisions;
    QList<Node> m_nodes;
    QList<int> m_top;
    QHash<QPair<int, ClientDataSet::Bookmark>, int> m_nodeOf;
};
