#include "admin/common/views/MasterDetailView.h"

#include "admin/common/views/FixedRowHeightDelegate.h"
#include "admin/common/views/ViewSettings.h"

#include <QKeyEvent>

MasterDetailView::MasterDetailView(QWidget* parent) : QTreeView(parent)
{
    setUniformRowHeights(true);
    ViewSettings::setWholeRowSelection(this, true);
    ViewSettings::setReadOnly(this, true);
    setItemDelegate(new FixedRowHeightDelegate([](int) { return nullptr; }, &m_rowHeight, this));
}

void MasterDetailView::setLevels(QList<DetailLevel> levels)
{
    MasterDetailTreeModel* old = m_model;
    m_model = new MasterDetailTreeModel(levels, this);
    setModel(m_model);
    delete old;
    m_expanded.clear();
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            &MasterDetailView::onViewCurrentChanged);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
            &MasterDetailView::rememberExpanded);
    connect(m_model, &QAbstractItemModel::modelReset, this, &MasterDetailView::restoreExpanded);
    for (int i = 0; i < levels.size(); ++i)
        if (levels[i].dataSet)
            connect(levels[i].dataSet, &ClientDataSet::currentChanged, this,
                    [this, i] { followLevel(i); });
    followLevel(0);
}

MasterDetailTreeModel* MasterDetailView::levelsModel() const { return m_model; }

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
    for (const auto& [level, bookmark] : std::as_const(m_expanded))
        if (const QModelIndex i = m_model->indexOf(level, bookmark); i.isValid())
            setExpanded(i, true);
    const QModelIndex current = m_model->indexOf(m_current.first, m_current.second);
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
    QModelIndex at = currentIndex();
    if (at.isValid() && m_model->levelOf(at) < level)
        return;
    while (at.isValid() && m_model->levelOf(at) > level)
        at = at.parent();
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
        emit enterPressed();
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}
