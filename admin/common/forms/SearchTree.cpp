/*
 * Couples a search box, a query action and a read-only tree over one data set. Both build methods
 * must have run before a query or search, since box_, tree_ and rows_ are then used unchecked.
 * runQuery switches following_ off while rows load, so the row callback stays quiet, and a scope
 * guard restores the action, the following and the focus on the way out. F3 reaches findNext
 * through an event filter on the tree.
 */
#include "admin/common/forms/SearchTree.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/DataSetTreeModel.h"
#include "admin/common/forms/ActionTable.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/forms/MessageBoxes.h"
#include "admin/common/server/ListLoad.h"
#include "admin/common/server/LongWork.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/TreeListView.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

#include <utility>

SearchTree::SearchTree(QStringList findFields, QObject* owner)
    : QObject(owner), findFields_(std::move(findFields))
{
}

QHBoxLayout* SearchTree::buildSearchBar(QWidget* page, const QString& caption, QAction* query,
                                        const char* buttonName)
{
    box_ = new QLineEdit(page);
    box_->setObjectName(QStringLiteral("edInfo"));
    LimitSearchText(box_, 150);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(6, 4, 6, 4);
    bar->addWidget(new QLabel(caption, page));
    bar->addWidget(box_, 1);
    bar->addStretch(1);
    QPushButton* button = ActionButton(query, page);
    if (buttonName)
        button->setObjectName(QString::fromLatin1(buttonName));
    bar->addWidget(button);
    // Enter goes through the action, so while runQuery holds the action disabled a second Enter
    // starts nothing.
    connect(box_, &QLineEdit::returnPressed, query, [query] {
        if (query->isEnabled())
            query->trigger();
    });
    return bar;
}

TreeListView* SearchTree::buildTree(QWidget* parent, ClientDataSet* rows, const QString& keyField,
                                    const QString& parentField, const QList<GridColumn>& columns)
{
    rows_ = rows;
    tree_ = new TreeListView(parent);
    tree_->setObjectName(QStringLiteral("TreeGrid"));
    tree_->setReadOnly(true);
    tree_->setDataSet(rows, keyField, parentField, QStringLiteral("-1"), columns);
    tree_->setRowHeight(20);
    tree_->setHeaderHeight(22);
    tree_->installEventFilter(this);
    return tree_;
}

bool SearchTree::focusedNodeHasChildren() const
{
    if (!tree_ || !HasRows(rows_))
        return false;
    // recNo counts from 1 and model rows from 0, so record 1 is looked up as row 0.
    const QModelIndex node = tree_->treeModel()->indexForRow(rows_->recNo() - 1);
    return node.isValid() && tree_->treeModel()->rowCount(node) > 0;
}

void SearchTree::focusAfterQuery()
{
    if (!HasRows(rows_)) {
        box_->setFocus();
        return;
    }
    // In Qt's tree convention children hang under column 0, so a focused cell in another column is
    // first mapped there.
    const QModelIndex focused = tree_->currentIndex().siblingAtColumn(0);
    if (focused.isValid() && tree_->model()->rowCount(focused) > 0)
        tree_->expand(focused);
    rows_->first();
    tree_->setFocus();
}

void SearchTree::findNext()
{
    const QString text = box_->text().trimmed();
    if (tree_->findNextNode(text, findFields_) == TreeListView::FindResult::Finished)
        ShowInfoBox(QStringLiteral("搜索 \"") + text + QStringLiteral("\" 完毕！"),
                    QStringLiteral("提示"));
}

void SearchTree::followCurrentRow(std::function<void()> onRow)
{
    // Needs rows_ from buildTree. One call per tree: a further call would add a second connection,
    // and the new callback would run twice per change.
    onRow_ = std::move(onRow);
    // After the window's action rules have seen the new current row.
    connect(rows_, &ClientDataSet::currentChanged, this, Guarded([this] {
                if (following_ && HasRows(rows_))
                    onRow_();
            }));
}

void SearchTree::runQuery(QAction* query, const QString& sql, int queryType, ClientDataSet* details,
                          const std::function<void()>& loadDetails,
                          const std::function<void()>& afterwards)
{
    query->setEnabled(false);
    following_ = false;
    // Also when the query fails; its error then passes on. Stopped by the operator, the tree
    // stays as it was: its rows, its open nodes and its current row.
    bool cancelled = false;
    // Declared before the ControlsGuard and so destroyed after it: the views are released first,
    // while following_ is still false, and the focus is then placed on a tree that shows the new
    // rows.
    const auto finish = qScopeGuard([&] {
        query->setEnabled(true);
        following_ = true;
        if (afterwards)
            afterwards();
        if (!cancelled)
            focusAfterQuery();
    });
    ClientDataSet::ControlsGuard guard(*rows_);
    try {
        LoadList(rows_, sql, queryType);
    } catch (const LongWork::WorkCancelled&) {
        // The scope guard reads this flag by reference during unwinding and then leaves focus and
        // current row alone. A cancel inside loadDetails comes after the try block, so there the
        // focus is still placed.
        cancelled = true;
        throw;
    }
    // Called directly because following_ is false here and the row callback would ignore the new
    // current row.
    if (!rows_->isEmpty())
        loadDetails();
    else if (details && details->active())
        details->emptyDataSet(); // no row, so no details to show or act on
}

bool SearchTree::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tree_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3) {
        // Returning true afterwards keeps F3 from the tree's own key handling.
        RunGuarded([this] { findNext(); });
        return true;
    }
    return QObject::eventFilter(watched, event);
}
