#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ClientDataSet;
class QAbstractItemModel;
class QAbstractItemView;
class QAction;
class QMenu;
class QPoint;
class QProgressDialog;
class QWidget;

// Any grid or tree list of the kit exports its whole list, the shown columns in their order
// with their captions and the texts the cells show (check boxes as 是/否), to .xlsx or to
// UTF-8 .csv with a byte-order mark, chosen by the file name. A list the server paged is
// fetched again page by page with the statement that filled it. The file is written beside
// the target under a temporary name and renamed at the end, so a cancelled or failed export
// leaves no half file.
namespace ListExport {

// What SoapCtrl notes on a data set it fills, so that a paged list can be fetched whole.
inline constexpr const char* QuerySqlProperty = "travoQuerySql";
inline constexpr const char* QueryTypeProperty = "travoQueryType";
inline constexpr const char* QueryPageSizeProperty = "travoQueryPageSize";

enum class Result { Written, Cancelled, Failed };

struct Outcome {
    Result result = Result::Failed;
    QString error; // for the operator, when failed
    int rows = 0;
};

// Pulls the next row into row; false when there is none. May throw a kit error, which
// fails the export.
using NextRow = std::function<bool(QStringList& row)>;
// Told the rows written so far; false cancels.
using Progress = std::function<bool(int done)>;

// Writes captions and the rows next gives to path; widths (characters, may be empty) size
// the .xlsx columns.
Outcome writeFile(const QString& path, const QStringList& captions, const NextRow& next,
                  const Progress& progress = {}, const QList<int>& widths = {});

// A list the server pages: the data set its pages fill, and a model laid out like the
// view's over the rows of a page fetched again (fetching whatever else it shows with them).
// Whole: the model needs every row at once (groups over the whole list), so all pages are
// fetched before the file is written.
struct PagedList {
    ClientDataSet* pages = nullptr;
    std::function<std::unique_ptr<QAbstractItemModel>(ClientDataSet& page)> modelOver;
    bool whole = false;
};
// How view finds its paged list when an export starts; without one, or when its data set
// was not paged, the export writes the rows the view holds.
void setPagedList(QAbstractItemView* view, std::function<PagedList()> source);

// The kit's views call this once: "导出…" (Ctrl+E while the list has the focus) and
// "恢复默认列宽" become the view's actions and join its pop-up menu when it opens.
void install(QAbstractItemView* view);
// The kit's entries of view (none for other views).
QList<QAction*> viewActions(const QWidget* view);
// Adds view's entries to menu until it closes; AttachContextMenu calls it before showing.
void extendMenu(QWidget* view, QMenu* menu);
// A menu of only view's entries, for a place where its window offers none.
void popupEntries(QAbstractItemView* view, const QPoint& globalPos);

// Exports view to path with a progress dialog over parent; no questions, no messages.
Outcome exportView(QAbstractItemView* view, const QString& path, QWidget* parent);
// What "导出…" runs: asks for the file, exports, tells the outcome.
void exportWithDialog(QAbstractItemView* view);

// Tests: the file the save dialog would give (empty: cancelled), and a look at the progress
// dialog each time it moves.
void setFileChooserForTests(std::function<QString()> chooser);
void setProgressObserverForTests(std::function<void(QProgressDialog*, int done)> observer);

} // namespace ListExport
