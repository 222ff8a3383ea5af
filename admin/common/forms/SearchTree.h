#pragma once

#include "admin/common/data/GridColumn.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class ClientDataSet;
class QAction;
class QHBoxLayout;
class QLineEdit;
class QWidget;
class TreeListView;

// A window's coded tree with the search box above it: Enter in the box runs the window's
// query, F3 in the tree steps to the next node holding the box's text and says when none is
// left. The window builds the two parts where its layout wants them, in its own order.
class SearchTree : public QObject {
    Q_OBJECT
public:
    // findFields: the fields F3 looks through.
    SearchTree(QStringList findFields, QObject* owner);

    // The row above the tree: caption, the box edInfo (150 characters), room, then the query
    // button, named buttonName or else as ActionButton names it.
    QHBoxLayout* buildSearchBar(QWidget* page, const QString& caption, QAction* query,
                                const char* buttonName = nullptr);
    // The read-only tree TreeGrid over rows; a row whose parent is -1 is a top node.
    TreeListView* buildTree(QWidget* parent, ClientDataSet* rows, const QString& keyField,
                            const QString& parentField, const QList<GridColumn>& columns);

    QLineEdit* box() const { return box_; }
    TreeListView* tree() const { return tree_; }

    bool focusedNodeHasChildren() const;
    // After a query: with rows, the focused node opened when it has children, the first row
    // current and the tree focused; without, the box focused.
    void focusAfterQuery();
    void findNext();

    // Calls onRow each time another row of the tree becomes current, except while
    // runQuery loads the rows.
    void followCurrentRow(std::function<void()> onRow);
    // Loads the tree's rows with the query action off, then, with the rows still held from
    // the views, the first row's details through loadDetails, or without rows empties the
    // open details set (may be null). Then, also when the query fails: the action on again,
    // the current row followed again, afterwards, and the focus placed as focusAfterQuery.
    void runQuery(QAction* query, const QString& sql, int queryType, ClientDataSet* details,
                  const std::function<void()>& loadDetails,
                  const std::function<void()>& afterwards = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList findFields_;
    ClientDataSet* rows_ = nullptr;
    QLineEdit* box_ = nullptr;
    TreeListView* tree_ = nullptr;
    std::function<void()> onRow_;
    bool following_ = true;
};
