#include "admin/common/forms/SearchPage.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/DataSetOperate.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/server/LongWork.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/ImageComboBox.h"
#include "admin/common/views/PageGuide.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// A widget Tab stops at: Qt passes over those without tab focus and those that hand their
// focus to another.
bool IsTabStop(const QWidget* widget)
{
    return !widget->isWindow() && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
}

void AppendTabStop(QList<QWidget*>& stops, QWidget* widget)
{
    if (IsTabStop(widget) && !stops.contains(widget))
        stops.append(widget);
}

// The widget's stops: itself, then the widgets inside it in the order they were made.
void AppendTabStops(QList<QWidget*>& stops, QWidget* widget)
{
    AppendTabStop(stops, widget);
    for (QWidget* inside : widget->findChildren<QWidget*>())
        AppendTabStop(stops, inside);
}

// The stops of the layout's widgets in the order the layout shows them.
void AppendTabStops(QList<QWidget*>& stops, QLayout* layout)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* widget = item->widget())
            AppendTabStops(stops, widget);
        else if (QLayout* inner = item->layout())
            AppendTabStops(stops, inner);
    }
}

// The first of the stops in the window's focus chain as it stands.
QWidget* FirstInChain(const QList<QWidget*>& stops)
{
    QWidget* start = stops.first()->window();
    for (QWidget* at = start->nextInFocusChain(); at != start; at = at->nextInFocusChain()) {
        if (stops.contains(at))
            return at;
    }
    return stops.first();
}

} // namespace

SearchPage::SearchPage(const Declaration& decl, QWidget* parent)
    : QWidget(parent), m_dataSet(decl.dataSet), m_statement(decl.statement), m_ownLoad(decl.load),
      m_pageChoices(decl.pageChoices), m_focusAfterQuery(decl.focusAfterQuery),
      m_queryType(decl.queryType), m_canQuery(decl.canQuery), m_checkEveryPage(decl.checkEveryPage)
{
    m_query = NamedAction(decl.queryName, decl.queryCaption, this);
    m_topBar = new QWidget(this);
    m_topBar->setObjectName(QStringLiteral("pnlTop"));
    m_filters = new QHBoxLayout(m_topBar);
    m_filters->setContentsMargins(8, 6, 8, 6);
    m_filters->addStretch(0);
    m_queryButton = ActionButton(m_query, m_topBar);
    if (decl.queryButtonName)
        m_queryButton->setObjectName(QLatin1String(decl.queryButtonName));
    m_filters->addWidget(m_queryButton);

    if (decl.view) {
        m_view = decl.view;
        m_view->setParent(this);
    } else {
        m_grid = new DataGridView(this);
        m_grid->setObjectName(QLatin1String(decl.gridName));
        m_grid->setDataSet(m_dataSet, decl.columns);
        m_grid->setRowHeight(20);
        m_grid->setHeaderHeight(22);
        m_grid->setColumnAutoWidth(true);
        m_view = m_grid;
    }
    m_pager = new TPageGuide(this);
    m_pager->setObjectName(QLatin1String(decl.pagerName));
    m_pager->Reset();
    m_pager->SetShowSelectAll(decl.showSelectAll);
    usePageChoices();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_topBar);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_pager);
    orderTabs();

    connect(m_query, &QAction::triggered, this, Guarded([this] {
                if (m_checkEveryPage || !m_canQuery || m_canQuery())
                    queryFirstPage();
            }));
    connect(m_pager, &TPageGuide::OnChangePage, this, Guarded([this](int pageNum, int pageSize) {
                if (!m_checkEveryPage || !m_canQuery || m_canQuery())
                    loadPage(pageNum, pageSize, !m_newQuery);
                else
                    m_pager->restore(shownPosition()); // the check refused the page
            }));
    connect(m_pager, &TPageGuide::OnSelectAll, this, Guarded([this](bool checked) {
                MarkAllRows(*m_dataSet, checked, QStringLiteral("SELECTED"), QStringLiteral("1"),
                            QStringLiteral("0"));
            }));
}

void SearchPage::addFilter(const QString& caption, QWidget* editor, int stretch)
{
    // Filters go in front of the stretch and the query button.
    const int at = m_filters->count() - 2;
    if (at > 0)
        m_filters->insertSpacing(at, 8);
    m_filters->insertWidget(m_filters->count() - 2, new QLabel(caption, m_topBar));
    editor->setParent(m_topBar);
    m_filters->insertWidget(m_filters->count() - 2, editor, stretch);
    orderTabs();
}

QLineEdit* SearchPage::addTextFilter(const QString& caption, const char* name, int maxLength,
                                     int stretch)
{
    auto* edit = new QLineEdit(m_topBar);
    edit->setObjectName(QLatin1String(name));
    LimitSearchText(edit, maxLength);
    connect(edit, &QLineEdit::returnPressed, m_query, &QAction::trigger);
    addFilter(caption, edit, stretch);
    return edit;
}

ImageComboBox* SearchPage::addComboFilter(const QString& caption, const char* name,
                                          const QList<ImageComboItem>& items, int stretch)
{
    auto* combo = new ImageComboBox(m_topBar);
    combo->setObjectName(QLatin1String(name));
    for (const ImageComboItem& item : items)
        combo->addValueItem(item.text, item.value);
    // A filter starts on its first item, unlike a RecordForm combo, which starts with none.
    combo->setCurrentIndex(0);
    addFilter(caption, combo, stretch);
    return combo;
}

void SearchPage::setQueryStretch(int stretch)
{
    m_filters->setStretch(m_filters->count() - 2, stretch);
}

void SearchPage::addButtonBar(const QList<QWidget*>& left, const QList<QWidget*>& right)
{
    static_cast<QVBoxLayout*>(layout())->addLayout(ButtonBar(left, right, QMargins(8, 6, 8, 6)));
    orderTabs();
}

void SearchPage::addBar(QLayout* bar)
{
    static_cast<QVBoxLayout*>(layout())->addLayout(bar);
    orderTabs();
}

void SearchPage::usePageChoices()
{
    if (!m_pageChoices)
        return;
    m_pager->Reset();
    m_pager->SetPageSizeSet(m_pageChoices->sizes);
    m_pager->SetPageSize(m_pageChoices->size);
    m_pager->SetShowAllLimit(m_pageChoices->showAllLimit);
    m_pager->SetShowAllUnlimited(m_pageChoices->showAllUnlimited);
}

void SearchPage::query() { queryFirstPage(); }

void SearchPage::queryFirstPage()
{
    m_newQuery = true;
    const auto done = qScopeGuard([this] { m_newQuery = false; });
    m_pager->QueryFirstPage();
}

TPageGuide::Position SearchPage::shownPosition() const
{
    // Before any page is in, the first page at the pager's size: the window and the uniform
    // look set the pager's choices after it was made.
    if (!m_loadedOnce)
        return {1, m_pager->position().pageSize, false};
    return m_loadedPosition;
}

void SearchPage::loadPage(int pageNum, int pageSize, bool pageTurn)
{
    m_query->setEnabled(false);
    m_loading = true;
    m_stopped = false;
    // The query comes back and the window's step runs also when the query fails; the error
    // then passes on to the handler's guard.
    const auto done = qScopeGuard([this] { afterQuery(); });
    const QString sql = m_ownLoad ? QString() : m_statement();
    m_loadedPosition = shownPosition();
    const quint64 rowsBefore = m_dataSet->revision();
    try {
        const ClientDataSet::ControlsGuard held(*m_dataSet);
        const int total = m_ownLoad
                              ? m_ownLoad(pageNum, pageSize)
                              : SoapCtrl->SQLQuery(sql, pageNum, pageSize, m_dataSet, m_queryType);
        m_loadedPage = pageNum;
        m_pager->SetRecordCount(total);
        m_loadedPosition = m_pager->position();
        m_loadedOnce = true;
    } catch (const LongWork::WorkCancelled&) {
        // The operator stopped it: the rows, the current one and the pager stay as they were.
        m_pager->restore(m_loadedPosition);
        m_stopped = true;
        throw;
    } catch (...) {
        if (pageTurn && m_loadedOnce && m_dataSet->active()
            && m_dataSet->revision() == rowsBefore) {
            // A page link or size the server refused: the page shown stays, and the pager
            // comes back to it.
            m_pager->restore(m_loadedPosition);
        } else {
            // No rows of another query under the page the pager now shows, and no total of
            // theirs over the emptied list: the pager stands as for an empty answer.
            m_dataSet->close();
            m_loadedPage = pageNum;
            m_pager->SetRecordCount(0);
            m_loadedPosition = m_pager->position();
        }
        throw;
    }
}

void SearchPage::afterQuery()
{
    m_query->setEnabled(true);
    m_loading = false;
    // Runs while a failed query unwinds: nothing may escape from here.
    RunGuarded([this] {
        if (m_focusAfterQuery)
            FocusIfShown(m_focusWhenNone && m_pager->RecordCount() < 1 ? m_focusWhenNone : m_view);
        if (m_afterQuery)
            m_afterQuery();
    });
}

void SearchPage::rowsRemoved(int count)
{
    if (count <= 0)
        return;
    m_pager->SetRecordCount(m_pager->RecordCount() - count);
    // The pager steps back when the loaded page no longer exists; an empty later page is
    // loaded again rather than shown blank with its old number.
    const bool ranEmpty = !m_dataSet->active() || m_dataSet->isEmpty();
    if (m_pager->PageNum() != m_loadedPage || (ranEmpty && m_loadedPage > 1))
        loadPage(m_pager->PageNum(), m_pager->PageSize(), false);
}

// Filters, query and list are made in another order than they are shown, and windows add
// filters and buttons later: the page's stops are chained as shown, where its first one was.
void SearchPage::orderTabs()
{
    QList<QWidget*> stops;
    AppendTabStops(stops, m_filters);
    for (int i = 0; i < layout()->count(); ++i) {
        QLayoutItem* item = layout()->itemAt(i);
        if (item->widget() == m_topBar)
            continue;
        if (QWidget* widget = item->widget())
            AppendTabStops(stops, widget);
        else if (QLayout* bar = item->layout())
            AppendTabStops(stops, bar);
    }
    if (stops.size() < 2)
        return;
    // Chaining each stop after the one before moves the run to the first stop's place; the
    // first in the chain now goes first so that the run takes its place instead.
    QWidget* leader = FirstInChain(stops);
    if (leader != stops.first())
        setTabOrder(leader, stops.first());
    for (qsizetype i = 1; i < stops.size(); ++i)
        setTabOrder(stops[i - 1], stops[i]);
}
