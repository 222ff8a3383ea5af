#include "admin/common/views/MasterDetailView.h"

#include "admin/common/server/SoapCtrl.h"
#include "admin/common/views/FixedRowHeightDelegate.h"
#include "admin/common/views/ListExport.h"
#include "admin/common/views/ListLayout.h"
#include "admin/common/views/ViewSettings.h"

#include <QKeyEvent>

#include <memory>
#include <vector>

namespace {

// The chain over a page fetched again for an export; it owns the levels below, each
// fetched with its statement for the rows above.
class FetchedChainModel : public MasterDetailTreeModel {
public:
    // The levels point at the data sets in own. Moving the vector moves only the owning pointers,
    // so the levels still point at the right objects.
    FetchedChainModel(QList<DetailLevel> levels, std::vector<std::unique_ptr<ClientDataSet>> own)
        : MasterDetailTreeModel(std::move(levels)), m_own(std::move(own))
    {
    }
    ~FetchedChainModel() override
    {
        // m_own is destroyed after this body but before the base class, so a signal from a dying
        // data set could still reach a half-destroyed model.
        for (const auto& ds : m_own) // they go after this model's part
            ds->disconnect(this);
    }

private:
    std::vector<std::unique_ptr<ClientDataSet>> m_own;
};

} // namespace

MasterDetailView::MasterDetailView(QWidget* parent) : QTreeView(parent)
{
    setUniformRowHeights(true);
    ViewSettings::setWholeRowSelection(this, true);
    ViewSettings::setReadOnly(this, true);
    setItemDelegate(new FixedRowHeightDelegate([](int) { return nullptr; }, &m_rowHeight, this));
    ListExport::install(this);
    ListExport::setPagedList(this, [this] {
        if (!fetchable())
            return ListExport::PagedList{};
        return ListExport::PagedList{m_model->level(0).dataSet,
                                     [this](ClientDataSet& page) { return fetchedChain(page); }};
    });
    // The header shows the top level's columns; the window's widths are the declared ones.
    ListLayout::install(this, header(),
                        [this](int column) {
                            return m_model && m_model->levelCount() > 0
                                           && column < m_model->level(0).columns.size()
                                       ? m_model->level(0).columns[column].field
                                       : QString();
                        },
                        {});
}

void MasterDetailView::setLevels(QList<DetailLevel> levels)
{
    // The old model is deleted only after the view has let go of it in setModel.
    MasterDetailTreeModel* old = m_model;
    m_model = new MasterDetailTreeModel(levels, this);
    setModel(m_model);
    delete old;
    // These bookmarks belong to the old chain; in the new one the same level and bookmark could
    // mean another row.
    m_expanded.clear();
    // setModel gives the view a new selection model, so this connection has to be made after it,
    // on every call.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            &MasterDetailView::onViewCurrentChanged);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
            &MasterDetailView::rememberExpanded);
    // Slots run in the order they were connected. The view's own reset handler, connected in
    // setModel, forgets the open branches, so this one must come later.
    connect(m_model, &QAbstractItemModel::modelReset, this, &MasterDetailView::restoreExpanded);
    for (int i = 0; i < levels.size(); ++i)
        if (levels[i].dataSet)
            connect(levels[i].dataSet, &ClientDataSet::currentChanged, this,
                    [this, i] { followLevel(i); });
    followLevel(0);
}

MasterDetailTreeModel* MasterDetailView::levelsModel() const { return m_model; }

void MasterDetailView::setLevelStatement(int level, LevelStatement statement, int queryType)
{
    m_refetch.insert(level, {std::move(statement), queryType});
}

// The top level needs no statement because its rows arrive as the page. A chain of three levels
// needs statements and link fields for levels 1 and 2; a chain of one level needs none.
bool MasterDetailView::fetchable() const
{
    if (!m_model || m_model->levelCount() == 0)
        return false;
    for (int i = 1; i < m_model->levelCount(); ++i)
        if (!m_refetch.value(i).statement || m_model->level(i).masterFields.isEmpty())
            return false;
    return true;
}

// Requires fetchable(). Works downwards: level 1 is fetched for the page's rows, level 2 for the
// rows just fetched into level 1, and so on.
std::unique_ptr<QAbstractItemModel> MasterDetailView::fetchedChain(ClientDataSet& page) const
{
    QList<DetailLevel> levels{m_model->level(0)};
    levels[0].dataSet = &page;
    std::vector<std::unique_ptr<ClientDataSet>> own;
    for (int i = 1; i < m_model->levelCount(); ++i) {
        const Refetch& refetch = m_refetch[i];
        DetailLevel level = m_model->level(i);
        own.push_back(std::make_unique<ClientDataSet>());
        const ClientDataSet* above = levels.last().dataSet;
        // With no rows above there is nothing to ask for. The unfilled data set still takes its
        // place, so level numbers stay right.
        if (above->active() && above->recordCount() > 0)
            SoapCtrl->SQLQuery(refetch.statement(*above), 0, 0, own.back().get(),
                               refetch.queryType);
        level.dataSet = own.back().get();
        levels << level;
    }
    return std::make_unique<FetchedChainModel>(std::move(levels), std::move(own));
}

void MasterDetailView::setHeaderHeight(int pixels)
{
    ViewSettings::setHeaderHeight(header(), pixels);
}

void MasterDetailView::setRowHeight(int pixels)
{
    m_rowHeight = pixels;
    doItemsLayout();
}

void MasterDetailView::setColumnAutoWidth(bool on)
{
    ViewSettings::setColumnAutoWidth(header(), on);
}

void MasterDetailView::fullExpand() { expandAll(); }
void MasterDetailView::fullCollapse() { collapseAll(); }

int MasterDetailView::currentLevel() const
{
    return m_model ? m_model->levelOf(currentIndex()) : -1;
}

// Runs while the old rows can still be read. The walk enters open rows only, so a branch left open
// under a closed one is not remembered.
void MasterDetailView::rememberExpanded()
{
    m_expanded.clear();
    const QModelIndex current = currentIndex();
    m_current = {m_model->levelOf(current), m_model->bookmarkOf(current)};
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int r = 0; r < m_model->rowCount(parent); ++r) {
            const QModelIndex i = m_model->index(r, 0, parent);
            if (isExpanded(i)) {
                m_expanded.insert({m_model->levelOf(i), m_model->bookmarkOf(i)});
                walk(i);
            }
        }
    };
    walk({});
}

void MasterDetailView::restoreExpanded()
{
    m_syncing = true;
    // A row that no longer exists gives an invalid index and is passed over.
    for (const auto& [level, bookmark] : std::as_const(m_expanded))
        if (const QModelIndex i = m_model->indexOf(level, bookmark); i.isValid())
            setExpanded(i, true);
    const QModelIndex current = m_model->indexOf(m_current.first, m_current.second);
    // Cleared before setCurrentIndex so that onViewCurrentChanged runs and the cursors follow the
    // restored row.
    m_syncing = false;
    if (current.isValid())
        setCurrentIndex(current);
    else
        followLevel(0);
}

void MasterDetailView::onViewCurrentChanged(const QModelIndex& current)
{
    if (m_syncing || !m_model || m_model->isCaptionRow(current))
        return;
    // Moving the cursors makes the data sets report changes, which would call followLevel before
    // the whole chain has been moved.
    m_syncing = true;
    m_model->moveCursorsTo(current);
    m_syncing = false;
}

// Follows a data set moved by code: only when the view shows that level or a deeper one,
// since a detail also moves whenever its master does.
void MasterDetailView::followLevel(int level)
{
    if (m_syncing || !m_model || level >= m_model->levelCount())
        return;
    ClientDataSet* ds = m_model->level(level).dataSet;
    if (!ds || ds->controlsDisabled())
        return;
    // With the view on level 2 and level 1 moved, this climbs to the level 1 ancestor and compares
    // bookmarks. With the view on level 0, a move in level 1 is ignored. With no current row, the
    // lookup goes ahead directly.
    QModelIndex at = currentIndex();
    if (at.isValid() && m_model->levelOf(at) < level)
        return;
    while (at.isValid() && m_model->levelOf(at) > level)
        at = at.parent();
    // The view is already inside that record's branch, so a deeper current row is left where it
    // is.
    if (at.isValid() && m_model->bookmarkOf(at) == ds->bookmark())
        return;
    const QModelIndex target = m_model->indexOf(level, ds->bookmark());
    if (!target.isValid())
        return;
    m_syncing = true;
    setCurrentIndex(target);
    scrollTo(target);
    m_syncing = false;
}

void MasterDetailView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The key is not passed on, so neither the tree's own handling nor a parent widget sees
        // it.
        emit enterPressed();
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}
