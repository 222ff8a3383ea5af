/*
 * Presents a chain of data sets as one read-only tree, each row holding the matching rows of the
 * next level under a caption row. The tree is a flat list of nodes built in one pass; a node's
 * position in that list is its id and travels in the internal id of every model index. Nodes keep
 * bookmarks rather than values, so data reads the data set when asked. Signals from the data sets
 * lead to a full rebuild, which renumbers the nodes and refreshes the cached field indexes, links
 * and revisions.
 */
#include "admin/common/data/MasterDetailTreeModel.h"

#include "admin/common/data/CellFormat.h"

#include <QFont>
#include <QPalette>

namespace {

// A missing field keeps its place as -1, so master and detail fields stay paired by position.
QList<int> resolve(const ClientDataSet* ds, const QStringList& names)
{
    QList<int> out;
    for (const QString& n : names)
        out << (ds ? ds->fieldIndex(n) : -1);
    return out;
}

} // namespace

MasterDetailTreeModel::MasterDetailTreeModel(QList<DetailLevel> levels, QObject* parent)
    : QAbstractItemModel(parent), m_levels(std::move(levels))
{
    for (const DetailLevel& level : m_levels)
        connectLevel(level.dataSet);
    buildNodes();
}

void MasterDetailTreeModel::connectLevel(ClientDataSet* ds)
{
    if (!ds)
        return;
    // A structure change rebuilds without comparing revisions, because the cached field indexes
    // may no longer fit.
    connect(ds, &ClientDataSet::structureChanged, this, &MasterDetailTreeModel::rebuild);
    connect(ds, &ClientDataSet::dataReset, this, &MasterDetailTreeModel::onDataSetChanged);
    connect(ds, &ClientDataSet::rowsInserted, this, &MasterDetailTreeModel::onDataSetChanged);
    connect(ds, &ClientDataSet::rowsRemoved, this, &MasterDetailTreeModel::onDataSetChanged);
    connect(ds, &ClientDataSet::rowChanged, this, &MasterDetailTreeModel::onRowChanged);
    connect(ds, &QObject::destroyed, this, [this, ds] { // its members are gone already
        // Every level using the dead data set must be cleared before the rebuild, which would
        // otherwise call into it. ds serves here only as an address to compare.
        for (DetailLevel& level : m_levels)
            if (level.dataSet == ds)
                level.dataSet = nullptr;
        rebuild();
    });
}

int MasterDetailTreeModel::levelCount() const { return int(m_levels.size()); }
const DetailLevel& MasterDetailTreeModel::level(int level) const { return m_levels[level]; }

MasterDetailTreeModel::Link MasterDetailTreeModel::linkOf(int level) const
{
    Link link;
    if (level <= 0)
        return link;
    const DetailLevel& l = m_levels[level];
    QStringList masters = ClientDataSet::splitFieldList(l.masterFields);
    QStringList details = ClientDataSet::splitFieldList(l.detailFields);
    // Fields declared on the level win; the data set's own master link is used only when the level
    // names no master fields. Both lists are replaced together so that they still pair up.
    if (masters.isEmpty() && l.dataSet) {
        masters = l.dataSet->masterFields();
        details = l.dataSet->detailFields();
    }
    link.masterIndexes = resolve(m_levels[level - 1].dataSet, masters);
    link.detailIndexes = resolve(l.dataSet, details);
    return link;
}

// A detail following its master resets its visible rows, but the tree shows every row:
// only a real change of contents rebuilds it.
void MasterDetailTreeModel::onDataSetChanged()
{
    // Compares with the revisions noted by buildNodes. A rebuild notes all of them anew, so
    // further signals about the same change from lower levels do nothing.
    for (int i = 0; i < m_levels.size(); ++i) {
        const ClientDataSet* ds = m_levels[i].dataSet;
        if ((ds ? ds->revision() : 0) != m_revisions.value(i)) {
            rebuild();
            return;
        }
    }
    if (m_levels.value(0).dataSet && sender() == m_levels[0].dataSet)
        rebuild(); // level 0 shows visible rows, so its resets always count
}

void MasterDetailTreeModel::onRowChanged()
{
    // A value may be a link field, which moves rows between masters.
    rebuild();
}

// The nodes may change only between the two reset calls. Every earlier model index is void
// afterwards, so a caller that wants its place back should keep level and bookmark and ask
// indexOf.
void MasterDetailTreeModel::rebuild()
{
    beginResetModel();
    buildNodes();
    endResetModel();
}

void MasterDetailTreeModel::buildNodes()
{
    m_nodes.clear();
    m_top.clear();
    m_nodeOf.clear();
    m_fieldIndexes.clear();
    m_links.clear();
    m_revisions.clear();
    // The caches of all levels must be complete before any node is added, as addChildren reads the
    // link of the level below.
    for (int i = 0; i < m_levels.size(); ++i) {
        const DetailLevel& l = m_levels[i];
        QList<int> indexes;
        for (const GridColumn& c : l.columns)
            indexes << (l.dataSet ? l.dataSet->fieldIndex(c.field) : -1);
        m_fieldIndexes << indexes;
        m_links << linkOf(i);
        m_revisions << (l.dataSet ? l.dataSet->revision() : 0);
    }
    ClientDataSet* top = m_levels.isEmpty() ? nullptr : m_levels[0].dataSet;
    if (!top)
        return;
    // Level 0 takes the visible rows in their order; lower levels are found by key through
    // matchingRows.
    for (int r = 0; r < top->recordCount(); ++r)
        addChildren(addNode(0, top->bookmarkAt(r), -1));
}

int MasterDetailTreeModel::addNode(int level, ClientDataSet::Bookmark bookmark, int parent)
{
    Node node;
    node.level = level;
    node.bookmark = bookmark;
    node.parent = parent;
    const int id = int(m_nodes.size());
    // This may refer into m_nodes, so it must not be used after the append below, which can move
    // the list's storage. A parent of -1 means a top row.
    QList<int>& siblings = parent < 0 ? m_top : m_nodes[parent].children;
    node.position = int(siblings.size());
    siblings << id;
    m_nodes << node;
    // Caption rows all have bookmark 0 and are left out. If a row hangs under two masters with
    // equal keys, the later node replaces the earlier one here.
    if (bookmark != 0)
        m_nodeOf.insert({level, bookmark}, id);
    return id;
}

// Takes an id and not a reference, because m_nodes grows during the recursion. The depth is
// limited by the number of levels.
void MasterDetailTreeModel::addChildren(int node)
{
    const int level = m_nodes[node].level + 1;
    if (level >= m_levels.size() || !m_levels[level].dataSet)
        return;
    const ClientDataSet* master = m_levels[level - 1].dataSet;
    if (!master)
        return;
    const Link& link = m_links[level];
    QVariantList keys;
    for (int f : link.masterIndexes)
        keys << master->valueOf(m_nodes[node].bookmark, f);
    const QList<ClientDataSet::Bookmark> rows =
        m_levels[level].dataSet->matchingRows(link.detailIndexes, keys);
    // A master without details gets no caption row either, so it shows no empty branch.
    if (rows.isEmpty())
        return;
    // The caption is child 0 and the details start at row 1: three matching rows give four
    // children.
    addNode(level, 0, node); // the caption row of the level
    for (ClientDataSet::Bookmark b : rows)
        addChildren(addNode(level, b, node));
}

bool MasterDetailTreeModel::isNode(const QModelIndex& index) const
{
    // Checks the model as well as the range, since another model's internal id would mean
    // something else.
    return index.isValid() && index.model() == this && int(index.internalId()) < m_nodes.size();
}

int MasterDetailTreeModel::levelOf(const QModelIndex& index) const
{
    return isNode(index) ? m_nodes[int(index.internalId())].level : -1;
}

bool MasterDetailTreeModel::isCaptionRow(const QModelIndex& index) const
{
    return isNode(index) && m_nodes[int(index.internalId())].bookmark == 0;
}

ClientDataSet::Bookmark MasterDetailTreeModel::bookmarkOf(const QModelIndex& index) const
{
    return isNode(index) ? m_nodes[int(index.internalId())].bookmark : 0;
}

QModelIndex MasterDetailTreeModel::indexOf(int level, ClientDataSet::Bookmark bookmark,
                                           int column) const
{
    // Bookmark 0 is never registered, so caption rows cannot be found this way.
    const int id = m_nodeOf.value({level, bookmark}, -1);
    if (id < 0 || column < 0 || column >= columnCount())
        return {};
    return createIndex(m_nodes[id].position, column, quintptr(id));
}

void MasterDetailTreeModel::moveCursorsTo(const QModelIndex& index)
{
    QList<int> chain;
    // Climbs from the node to its top row, prepending each id, which yields the order from master
    // to detail. An invalid index leaves the chain empty and moves nothing.
    for (int id = isNode(index) ? int(index.internalId()) : -1; id >= 0; id = m_nodes[id].parent)
        chain.prepend(id);
    for (int id : chain) { // masters first, so each detail shows the rows to go to
        const Node& node = m_nodes[id];
        // Caption rows have no record to go to; for one of them only the cursors of its ancestors
        // move.
        if (node.bookmark != 0 && m_levels[node.level].dataSet)
            m_levels[node.level].dataSet->gotoBookmark(node.bookmark);
    }
}

QModelIndex MasterDetailTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    // Only column 0 has children, the usual Qt convention; rowCount and parent must keep to the
    // same rule.
    if (parent.isValid() && (!isNode(parent) || parent.column() != 0))
        return {};
    const QList<int>& siblings =
        parent.isValid() ? m_nodes[int(parent.internalId())].children : m_top;
    return row < siblings.size() ? createIndex(row, column, quintptr(siblings[row]))
                                 : QModelIndex();
}

QModelIndex MasterDetailTreeModel::parent(const QModelIndex& child) const
{
    if (!isNode(child))
        return {};
    // The stored position gives the parent's row directly, without a search among its siblings.
    const int p = m_nodes[int(child.internalId())].parent;
    return p < 0 ? QModelIndex() : createIndex(m_nodes[p].position, 0, quintptr(p));
}

int MasterDetailTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(m_top.size());
    if (!isNode(parent) || parent.column() != 0)
        return 0;
    return int(m_nodes[int(parent.internalId())].children.size());
}

int MasterDetailTreeModel::columnCount(const QModelIndex&) const
{
    qsizetype n = 0;
    // The widest level sets the count for the whole tree; in narrower levels data returns nothing
    // for the surplus columns.
    for (const DetailLevel& l : m_levels)
        n = qMax(n, l.columns.size());
    return int(n);
}

QVariant MasterDetailTreeModel::data(const QModelIndex& index, int role) const
{
    if (!isNode(index))
        return {};
    const Node& node = m_nodes[int(index.internalId())];
    const DetailLevel& level = m_levels[node.level];
    if (index.column() >= level.columns.size())
        return {};
    const GridColumn& column = level.columns[index.column()];
    // Shows the captions of the level's columns as a header inside the tree, so it needs no data
    // set.
    if (node.bookmark == 0) { // caption row
        switch (role) {
        case Qt::DisplayRole:
            return column.caption;
        case Qt::FontRole: {
            QFont f;
            f.setBold(true);
            return f;
        }
        case Qt::BackgroundRole:
            return QPalette().button();
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        default:
            return {};
        }
    }
    if (!level.dataSet)
        return {};
    const QVariant value =
        level.dataSet->valueOf(node.bookmark, m_fieldIndexes[node.level][index.column()]);
    return CellFormat::roleData(column, value, role, true);
}

Qt::ItemFlags MasterDetailTreeModel::flags(const QModelIndex& index) const
{
    if (!isNode(index))
        return Qt::NoItemFlags;
    // Caption rows can be neither selected nor expanded. No row has the editable flag, so views
    // offer no editing.
    if (isCaptionRow(index))
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant MasterDetailTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The header names the columns of level 0 only, since lower levels bring their own caption
    // rows. Sections beyond them fall to the base class, which shows the section number.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && !m_levels.isEmpty()
        && section >= 0 && section < m_levels[0].columns.size())
        return m_levels[0].columns[section].caption;
    return QAbstractItemModel::headerData(section, orientation, role);
}
