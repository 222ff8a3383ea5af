#pragma once

#include "admin/common/data/GridColumn.h"
#include "admin/common/views/PageGuide.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ClientDataSet;
class DataGridView;
class ImageComboBox;
class QAction;
class QHBoxLayout;
class QLayout;
class QLineEdit;
class QPushButton;
class TPageGuide;

// A paged search as one piece: filter editors in a top bar with the query button at its
// right, a grid over the window's data set and the pager under it.
//
//     Search = new SearchPage({cdsQuery, columns(), [this] { return PageSql(...); }}, this);
//     edOrg = Search->addTextFilter("企业名称", "edOrg", 150);
//
// The pager's page event disables the query, builds the statement from the filters as they
// are at that moment, loads the page with the data set's controls held, hands the total to
// the pager; then, whatever happened, enables the query again, sets the focus and runs the
// window's after-query step. A failed new query leaves the data set closed, the pager as for
// an empty answer, and still reaches the host's error display; one the operator cancelled leaves
// rows, current row and pager as they were. A page the pager asked for (a page link, a size) that
// fails, and any page the check refuses, leave the shown page's rows and the pager where they were.
// Enter in a text filter runs the query. Tab walks the filters in the order shown, the query
// button, the list, then the window's buttons under it.
class SearchPage : public QWidget {
    Q_OBJECT
public:
    // A pager that pages otherwise than the uniform look sets every pager.
    struct PageChoices {
        QString sizes; // "20,50,100"
        int size = 20;
        int showAllLimit = -1;
        bool showAllUnlimited = false;
    };

    struct Declaration {
        ClientDataSet* dataSet;
        QList<GridColumn> columns = {};
        std::function<QString()> statement = {};
        const char* gridName = "GridQueryView";
        const char* pagerName = "PageGuide1";
        const char* queryName = "Query"; // the query action; its button is "Btn" + this
        QString queryCaption = QStringLiteral("查询");
        const char* queryButtonName = nullptr; // the button's name when not "Btn" + queryName
        int queryType = 2;
        bool showSelectAll = false; // the pager's box ticks SELECTED on every loaded row
        // The query button asks this first; false stops it (the check shows its message).
        std::function<bool()> canQuery = {};
        // The check guards every page the pager asks for instead (the button's first too).
        bool checkEveryPage = false;
        // A view of the window's own over the data set (a grouped grid, say), shown in place
        // of the grid; the window binds it. grid() is then nullptr and columns go unused.
        QWidget* view = nullptr;
        // Loads the page into the window's lists itself (several levels, say) and returns the
        // total; the statement then goes unused. The data set's controls are held meanwhile.
        std::function<int(int pageNum, int pageSize)> load = {};
        // Applied by usePageChoices(), after ApplyUniformStyle has set the uniform ones.
        std::optional<PageChoices> pageChoices = {};
        // False: the after-query step sets the focus itself.
        bool focusAfterQuery = true;
    };

    SearchPage(const Declaration& decl, QWidget* parent);

    QLineEdit* addTextFilter(const QString& caption, const char* name, int maxLength = 0,
                             int stretch = 1);
    // The first item is chosen.
    ImageComboBox* addComboFilter(const QString& caption, const char* name,
                                  const QList<ImageComboItem>& items, int stretch = 0);
    // An editor of the window's own; its keys are the window's.
    void addFilter(const QString& caption, QWidget* editor, int stretch = 1);
    // The stretch between the filters and the query button (0 by default).
    void setQueryStretch(int stretch);
    // The window's buttons under the pager: left ones, a stretch, right ones.
    void addButtonBar(const QList<QWidget*>& left, const QList<QWidget*>& right);
    // A bar of the window's own under the pager.
    void addBar(QLayout* bar);
    // The declared page choices again (the uniform look sets every pager's).
    void usePageChoices();

    QWidget* topBar() const { return m_topBar; }
    DataGridView* grid() const { return m_grid; }
    QWidget* view() const { return m_view; }
    TPageGuide* pager() const { return m_pager; }
    QAction* queryAction() const { return m_query; }
    QPushButton* queryButton() const { return m_queryButton; }
    ClientDataSet* dataSet() const { return m_dataSet; }

    // After a query the focus goes to whenNone when nothing matched (when given), else to
    // the grid; each only when it can take the focus.
    void setFocusAfterQuery(QWidget* whenNone) { m_focusWhenNone = whenNone; }
    // Runs after every query, a failed one too.
    void setAfterQuery(std::function<void()> after) { m_afterQuery = std::move(after); }

    // The first page, as the query button does.
    void query();
    // Rows the window deleted from the loaded page: the total drops by their number, and a
    // page that ran empty, or that the pager left for an earlier one, is loaded again.
    void rowsRemoved(int count);
    // The page the grid holds (0 before the first query).
    int loadedPage() const { return m_loadedPage; }
    // While a page loads (its rows may still be arriving).
    bool loading() const { return m_loading; }
    // The last query was stopped by the operator: rows and pager stayed as they were.
    bool lastQueryStopped() const { return m_stopped; }

private:
    // pageTurn: a page the pager asked for, which leaves the shown page when it fails.
    void loadPage(int pageNum, int pageSize, bool pageTurn);
    void afterQuery();
    // The first page of a new query, which drops the old rows when it fails.
    void queryFirstPage();
    // Where the pager stood at the page the grid shows.
    TPageGuide::Position shownPosition() const;
    void orderTabs();

    ClientDataSet* m_dataSet;
    std::function<QString()> m_statement;
    std::function<int(int, int)> m_ownLoad;
    std::optional<PageChoices> m_pageChoices;
    bool m_focusAfterQuery = true;
    bool m_loading = false;
    bool m_stopped = false;
    int m_queryType;
    std::function<bool()> m_canQuery;
    bool m_checkEveryPage = false;
    bool m_newQuery = false; // the page asked for starts a new query
    int m_loadedPage = 0;
    TPageGuide::Position m_loadedPosition; // the pager at the last page loaded
    bool m_loadedOnce = false;
    QWidget* m_topBar = nullptr;
    QHBoxLayout* m_filters = nullptr;
    QAction* m_query = nullptr;
    QPushButton* m_queryButton = nullptr;
    DataGridView* m_grid = nullptr;
    QWidget* m_view = nullptr; // the grid or the window's own view
    TPageGuide* m_pager = nullptr;
    QWidget* m_focusWhenNone = nullptr;
    std::function<void()> m_afterQuery;
};
