/*
 * Builds a page with a search bar over a splitter, a tree on its left and a list on its right, and
 * ties the two together. query() hands the tree's loading to SearchTree, and a change of the
 * current row runs m_loadList. The declaration is read only during construction; what query()
 * needs later is copied into members, so the objects it points to must outlive the page's use of
 * them.
 */
#include "admin/common/forms/TreeListPage.h"

#include "admin/common/forms/ActionTable.h"
#include "admin/common/forms/SearchTree.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/EmptyListText.h"
#include "admin/common/views/TreeListView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

const QMargins kButtonMargins(4, 4, 4, 4);

// A view filling its side with the side's buttons under it.
void stackOver(QWidget* side, QWidget* view, QLayout* buttons)
{
    // The view alone has a stretch factor, so spare height goes to it and the buttons keep theirs.
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view, 1);
    layout->addLayout(buttons);
}

} // namespace

// The query action is looked up while the members are initialised, so it must already exist in
// decl.actions.
TreeListPage::TreeListPage(const Declaration& decl, QWidget* parent)
    : QWidget(parent), m_search(decl.search), m_actions(decl.actions),
      m_query(decl.actions->action(decl.queryAction)), m_listRows(decl.listRows),
      m_treeSql(decl.treeSql), m_loadList(decl.loadList)
{
    QHBoxLayout* top =
        m_search->buildSearchBar(this, decl.searchCaption, m_query, decl.queryButton);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(buildTreeSide(decl));
    splitter->addWidget(buildListSide(decl));
    // Only the tree side stretches: widening the window leaves the list's width as it is.
    splitter->setStretchFactor(0, 1);
    splitter->setSizes(decl.sideWidths);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);
    // Must follow buildTreeSide, because followCurrentRow connects to the rows that buildTree
    // stored.
    m_search->followCurrentRow(m_loadList);
}

void TreeListPage::query()
{
    // The action rules are refreshed after runQuery has enabled the action again, so they have the
    // last word on its state.
    m_search->runQuery(m_query, m_treeSql(m_search->box()->text()), 1, m_listRows, m_loadList,
                       [this] { m_actions->refresh(); });
}

QWidget* TreeListPage::buildTreeSide(const Declaration& decl)
{
    // Created without a parent; the splitter takes ownership when the side is added.
    auto* side = new QWidget;
    m_tree = decl.search->buildTree(side, decl.treeRows, decl.keyField, decl.parentField,
                                    decl.treeColumns);
    ShowTextUntilLoaded(m_tree, decl.treeRows);
    decl.actions->attachMenu(decl.treeMenu, m_tree);
    QLayout* buttons = nullptr;
    // buttonBar takes the margins as an argument, while the grid gets the same ones set
    // afterwards.
    if (decl.treeBars.size() == 1) {
        buttons = decl.actions->buttonBar(decl.treeBars.first(), side, kButtonMargins);
    } else {
        buttons = decl.actions->buttonGrid(decl.treeBars, side);
        buttons->setContentsMargins(kButtonMargins);
    }
    stackOver(side, m_tree, buttons);
    return side;
}

QWidget* TreeListPage::buildListSide(const Declaration& decl)
{
    auto* side = new QWidget;
    m_list = new DataGridView(side);
    m_list->setObjectName(QString::fromLatin1(decl.listName));
    m_list->setReadOnly(true);
    if (decl.listCellHints)
        m_list->setCellHints(true);
    m_list->setDataSet(decl.listRows, decl.listColumns);
    m_list->setRowHeight(20);
    m_list->setHeaderHeight(22);
    m_list->setColumnAutoWidth(true);
    // Dragging the splitter stops at 300 pixels; beyond that the side can only collapse as a
    // whole.
    side->setMinimumWidth(300);
    decl.actions->attachMenu(decl.listMenu, m_list);
    stackOver(side, m_list, decl.actions->buttonBar(decl.listBar, side, kButtonMargins));
    return side;
}
