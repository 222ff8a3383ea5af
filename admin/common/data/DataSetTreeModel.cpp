/*
 * Turns flat rows that name their parent by key into a tree. buildNodes stores each row's key and
 * parent texts, resolves the parents to node numbers through a hash and lets attachOrphans break
 * loops and fill the child lists. Node number, data-set row and the internal id of an index are
 * the same integer, so lookups are direct. Between rebuilds, index, parent and rowCount read only
 * the stored nodes, while cell contents come from the data set. Changes to the set of rows or to a
 * key rebuild everything inside a model reset.
 */
#include "admin/common/data/DataSetTreeModel.h"

#include "admin/common/data/FieldValue.h"

#include <QHash>

DataSetTreeModel::DataSetTreeModel(ClientDataSet* dataSet, const QString& keyField,
                                   const QString& parentField, const QString& rootValue,
                                   QList<GridColumn> columns, QObject* parent)
    : DataSetItemModel(dataSet, std::move(columns), parent), m_keyField(keyField),
      m_parentField(parentField), m_rootValue(rootValue)
{
    if (m_dataSet) {
        connect(m_dataSet, &ClientDataSet::structureChanged, this, &DataSetTreeModel::rebuild);
        connect(m_dataSet, &ClientDataSet::dataReset, this, &DataSetTreeModel::rebuild);
        connect(m_dataSet, &ClientDataSet::rowsAboutToBeInserted, this,
                &DataSetTreeModel::beginRowChange);
        connect(m_dataSet, &ClientDataSet::rowsAboutToBeRemoved, this,
                &DataSetTreeModel::beginRowChange);
        connect(m_dataSet, &ClientDataSet::rowsInserted, this, &DataSetTreeModel::endRowChange);
        connect(m_dataSet, &ClientDataSet::rowsRemoved, this, &DataSetTreeModel::endRowChange);
        connect(m_dataSet, &ClientDataSet::rowChanged, this, &DataSetTreeModel::onRowChanged);
        connect(m_dataSet, &QObject::destroyed, this, [this] { // its members are gone already
            // buildNodes leaves the tree empty once the pointer is null.
            m_dataSet = nullptr;
            rebuild();
        });
    }
    buildNodes();
}

void DataSetTreeModel::setColumns(QList<GridColumn> columns)
{
    beginResetModel();
    m_columns = GridColumnList(std::move(columns));
    // Building the nodes also resolves the field indexes, which must match the new columns before
    // the reset ends.
    buildNodes();
    endResetModel();
}

void DataSetTreeModel::setReadOnly(bool on) { m_readOnly = on; }

void DataSetTreeModel::rebuild()
{
    beginResetModel();
    buildNodes();
    endResetModel();
}

// Rows shift the node numbering, so a row insert or removal rebuilds the tree; the reset
// starts before the data set changes so that no view reads half-changed nodes.
void DataSetTreeModel::beginRowChange()
{
    // Keeps resets paired: only the first announcement opens one, and endRowChange closes it.
    if (!m_changing) {
        beginResetModel();
        m_changing = true;
    }
}

void DataSetTreeModel::endRowChange()
{
    // An end signal without an announced start falls back to a complete reset.
    if (!std::exchange(m_changing, false)) {
        rebuild();
        return;
    }
    buildNodes();
    endResetModel();
}

QString DataSetTreeModel::textOf(int row, int field) const
{
    // Trimmed so that padded texts still match: "12 " in a parent field finds the key "12".
    return FieldValue::toText(m_dataSet->valueAt(row, field)).trimmed();
}

// With the root value 0, rows with key and parent 1/0, 2/1 and 3/9 get the parents -1, 0 and -1:
// the first is top-level by the root value, the second sits under node 0, and the third names a
// key that is not loaded.
void DataSetTreeModel::buildNodes()
{
    m_nodes.clear();
    m_top.clear();
    m_fieldIndexes = m_columns.fieldIndexes(m_dataSet);
    if (!m_dataSet)
        return;
    const int keyIndex = m_dataSet->fieldIndex(m_keyField);
    const int parentIndex = m_dataSet->fieldIndex(m_parentField);
    const int count = m_dataSet->recordCount();
    m_nodes.resize(count);
    QHash<QString, int> byKey;
    byKey.reserve(count);
    for (int row = 0; row < count; ++row) {
        Node& node = m_nodes[row];
        node.row = row;
        node.key = textOf(row, keyIndex);
        node.parentKey = textOf(row, parentIndex);
        // Empty keys stay out of the hash, and a repeated key keeps its first row.
        if (!node.key.isEmpty() && !byKey.contains(node.key))
            byKey.insert(node.key, row);
    }
    // A second pass is needed because a child may come before its parent in the data set, so all
    // keys must be known first.
    for (int row = 0; row < count; ++row) {
        Node& node = m_nodes[row];
        // The root value is trimmed here because the stored parent texts already are.
        const bool topLevel = node.parentKey.isEmpty() || node.parentKey == m_rootValue.trimmed();
        node.parent = topLevel ? -1 : byKey.value(node.parentKey, -1);
    }
    attachOrphans();
}

// Cuts every parent cycle at its first row, then links children in row order.
void DataSetTreeModel::attachOrphans()
{
    // Unknown nodes have not been walked, Visiting ones lie on the current walk, and Rooted ones
    // are known to lead to the top.
    enum Mark : char { Unknown, Visiting, Rooted };
    QList<char> mark(m_nodes.size(), Unknown);
    QList<int> path;
    for (int start = 0; start < m_nodes.size(); ++start) {
        path.clear();
        int n = start;
        // Walks stop at nodes already marked, so each node is passed once and the work grows
        // linearly with the rows.
        while (n >= 0 && mark[n] == Unknown) { // walk up until a known node or the top
            mark[n] = Visiting;
            path << n;
            n = m_nodes[n].parent;
        }
        // Meeting a Visiting node means the walk has returned to itself. With parents 0 to 1, 1 to
        // 2 and 2 to 1, the walk from 0 comes back to 1; node 1 becomes top-level and keeps 0 and
        // 2 as children. A row leading into a loop is therefore not cut itself.
        if (n >= 0 && mark[n] == Visiting) // the walk closed a loop: cut it at its first row
            m_nodes[n].parent = -1;
        // Must follow the loop test. A later walk that reaches these nodes then stops without
        // taking them for a loop of its own.
        for (int p : path)
            mark[p] = Rooted;
    }
    // Runs only after all cuts, so that a cut node lands in m_top and not under its old parent.
    // Taking the size before appending gives the 0-based position.
    for (int i = 0; i < m_nodes.size(); ++i) {
        Node& node = m_nodes[i];
        QList<int>& siblings = node.parent < 0 ? m_top : m_nodes[node.parent].children;
        node.position = int(siblings.size());
        siblings << i;
    }
}

const QList<int>& DataSetTreeModel::siblingsOf(int parentNode) const
{
    return parentNode < 0 ? m_top : m_nodes[parentNode].children;
}

void DataSetTreeModel::onRowChanged(int row)
{
    if (!m_dataSet || row < 0 || row >= m_nodes.size())
        return;
    const Node& node = m_nodes[row];
    const QString key = textOf(row, m_dataSet->fieldIndex(m_keyField));
    const QString parentKey = textOf(row, m_dataSet->fieldIndex(m_parentField));
    // A changed key can move other rows as well, since their parent texts may now match or no
    // longer match. The rebuild replaces m_nodes, so node must not be used after it.
    if (key != node.key || parentKey != node.parentKey) {
        rebuild();
        return;
    }
    if (!m_columns.isEmpty())
        emit dataChanged(createIndex(node.position, 0, quintptr(row)),
                         createIndex(node.position, columnCount() - 1, quintptr(row)));
}

QModelIndex DataSetTreeModel::indexForRow(int dataSetRow, int column) const
{
    if (dataSetRow < 0 || dataSetRow >= m_nodes.size() || column < 0 || column >= columnCount())
        return {};
    // The index row is the position among siblings, not the data-set row, which travels in the
    // internal id.
    return createIndex(m_nodes[dataSetRow].position, column, quintptr(dataSetRow));
}

int DataSetTreeModel::rowForIndex(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return -1;
    return int(index.internalId());
}

QString DataSetTreeModel::keyOf(const QModelIndex& index) const
{
    const int node = rowForIndex(index);
    // The text comes from the stored node and not from the data set, and the range is checked here
    // because rowForIndex does not check it.
    return node >= 0 && node < m_nodes.size() ? m_nodes[node].key : QString();
}

QModelIndex DataSetTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column < 0 || column >= columnCount() || row < 0)
        return {};
    if (parent.isValid() && (parent.column() != 0 || parent.model() != this))
        return {};
    // -1 stands for the invisible root and selects the top-level list.
    const QList<int>& siblings = siblingsOf(parent.isValid() ? int(parent.internalId()) : -1);
    if (row >= siblings.size())
        return {};
    return createIndex(row, column, quintptr(siblings[row]));
}

QModelIndex DataSetTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    // The internal id is used directly as a node number, so the index must come from this model's
    // current nodes.
    const int p = m_nodes[int(child.internalId())].parent;
    if (p < 0)
        return {};
    // Parents are given in column 0, the only column under which index and rowCount place
    // children.
    return createIndex(m_nodes[p].position, 0, quintptr(p));
}

int DataSetTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(m_top.size());
    if (parent.column() != 0)
        return 0;
    return int(m_nodes[int(parent.internalId())].children.size());
}

bool DataSetTreeModel::isNode(const QModelIndex& index) const
{
    // Checks origin, node range and column before cellData uses them as list positions without a
    // check of its own.
    return index.isValid() && index.model() == this && int(index.internalId()) < m_nodes.size()
           && index.column() < m_columns.size();
}

int DataSetTreeModel::columnCount(const QModelIndex&) const { return int(m_columns.size()); }

QVariant DataSetTreeModel::data(const QModelIndex& index, int role) const
{
    return isNode(index) ? cellData(int(index.internalId()), index.column(), role) : QVariant();
}

bool DataSetTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    return isNode(index) && writeCell(index, int(index.internalId()), value, role);
}

Qt::ItemFlags DataSetTreeModel::flags(const QModelIndex& index) const
{
    return isNode(index) ? cellFlags(index.column()) : Qt::NoItemFlags;
}

QVariant DataSetTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only captions are answered here; other roles go straight to the Qt base class, past the
    // centring in DataSetItemModel.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < m_columns.size())
        return m_columns[section].caption;
    return QAbstractItemModel::headerData(section, orientation, role);
}

std::unique_ptr<QAbstractItemModel> DataSetTreeModel::likeOver(ClientDataSet* rows) const
{
    // The caller owns the result. The new tree is linked from the given rows alone, so a row whose
    // parent is not among them becomes top-level there.
    return std::make_unique<DataSetTreeModel>(rows, m_keyField, m_parentField, m_rootValue,
                                              columns());
}
