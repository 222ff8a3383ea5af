#pragma once

#include "admin/common/data/GridColumn.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class ActionTable;
class QAction;
class ClientDataSet;
class DataGridView;
class SearchTree;
class TreeListView;

// A window's page: the search bar over a coded tree on the left and a read-only list of the
// focused node's rows on the right, each side with its pop-up menu and buttons under it. The
// window declares its actions first; the page lays out their buttons and menus, loads the
// tree on query() and the list each time another node becomes current.
class TreeListPage : public QWidget {
    Q_OBJECT
public:
    struct Declaration {
        SearchTree* search;
        ActionTable* actions;
        QString searchCaption;
        const char* queryAction = "ActionQuery";
        const char* queryButton = nullptr; // else as ActionButton names it

        ClientDataSet* treeRows;
        QString keyField;
        QString parentField;
        QList<GridColumn> treeColumns;
        std::function<QString(const QString& searchText)> treeSql;
        const char* treeMenu = "PopupMenu1";
        // One bar: a row of buttons; several: one above the other, in columns.
        QList<const char*> treeBars;

        const char* listName; // the list's object name
        ClientDataSet* listRows;
        QList<GridColumn> listColumns;
        std::function<void()> loadList; // the current node's rows into listRows
        const char* listMenu;
        const char* listBar;
        bool listCellHints = false;

        QList<int> sideWidths = {880 - 563, 563};
    };

    TreeListPage(const Declaration& decl, QWidget* parent = nullptr);

    TreeListView* tree() const { return m_tree; }
    DataGridView* list() const { return m_list; }

    // The tree for the search box's text, then the first node's list (for the query action).
    void query();

private:
    QWidget* buildTreeSide(const Declaration& decl);
    QWidget* buildListSide(const Declaration& decl);

    SearchTree* m_search = nullptr;
    ActionTable* m_actions = nullptr;
    QAction* m_query = nullptr;
    ClientDataSet* m_listRows = nullptr;
    std::function<QString(const QString&)> m_treeSql;
    std::function<void()> m_loadList;
    TreeListView* m_tree = nullptr;
    DataGridView* m_list = nullptr;
};
