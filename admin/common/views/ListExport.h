#pragma once

#include "admin/common/server/QueryOrigin.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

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
// UTF-8 .csv with a byte-order mark, chosen by the file name; in a workbook numbers stay
// numbers in the grid's display format and dates dates. A master-detail list becomes one flat
// table, each detail row led by its master's cells. A list the server paged is read again
// part by part from one snapshot of the statement that filled it, the dialog counting the
// rows done of the total. The file is written beside the target under a temporary name and
// renamed at the end, so a cancelled or failed export leaves no half file.
namespace ListExport {

// What SoapCtrl notes on a data set it fills, so that a paged list can be fetched whole.
inline constexpr const char* QuerySqlProperty = QueryOrigin::SqlProperty;
inline constexpr const char* QueryTypeProperty = QueryOrigin::TypeProperty;
inline constexpr const char* QueryPageSizeProperty = QueryOrigin::PageSizeProperty;

enum class Result { Written, Cancelled, Failed };

struct Outcome {
    Result result = Result::Failed;
    QString error; // for the operator, when failed
    int rows = 0;
};

// One exported cell: the text the list shows, and for a number or a date the value and
// number format a workbook keeps (see CellFormat::ExportValueRole).
struct Cell {
    QString text;
    QVariant value;
    QString numberFormat;
};

// Pulls the next row into row; false when there is none. May throw a kit error, which
// fails the export.
using NextRow = std::function<bool(QList<Cell>& row)>;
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
// Tests: rows asked for per request when a paged list is read again (0: the usual 1000).
void setFetchPageSizeForTests(int rows);

} // namespace ListExport
