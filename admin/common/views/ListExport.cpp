/*
 * Writes the rows of an item view to an .xlsx or .csv file and gives views the menu entries for
 * it. exportWithDialog gets a path, exportView turns the view into captions, widths and a callback
 * that yields the next row, and writeFile drains that callback into a temporary file which
 * replaces the target only after a complete write. Rows come from the view's own model or, for a
 * paged list, from the server again, either whole beforehand or part by part while writing. A
 * progress callback keeps the dialog painted and tells the writer when the operator cancelled.
 */
#include "admin/common/views/ListExport.h"

#include "admin/common/data/CellFormat.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/DataSetModel.h"
#include "admin/common/data/MasterDetailTreeModel.h"
#include "admin/common/forms/MessageBoxes.h"
#include "admin/common/server/LongWork.h"
#include "admin/common/server/ServerError.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/views/ListLayout.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <QTableView>
#include <QTemporaryFile>
#include <QTreeView>

#include <xlsxwriter.h>

#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <optional>

namespace ListExport {
namespace {

// viewActions finds the two entries by these object names among the view's direct children.
constexpr const char* kExportName = "ActExportList";
constexpr const char* kResetName = "ActResetLayout";
constexpr int kFetchPageSize = 1000; // rows per request when a paged list is read again
// The writers report after each 200 rows; the callback in exportView then drops reports that come
// sooner than kRepaintMs after the last repaint.
constexpr int kProgressStep = 200;
constexpr int kRepaintMs = 50; // the dialog moves and the window repaints this often

std::function<QString()>& fileChooser()
{
    // While this is empty, exportWithDialog shows the file dialog; once set, its answer is the
    // path, and an empty answer ends the export.
    static std::function<QString()> chooser;
    return chooser;
}

std::function<void(QProgressDialog*, int)>& progressObserver()
{
    static std::function<void(QProgressDialog*, int)> observer;
    return observer;
}

int& fetchPageSizeOverride()
{
    static int rows = 0;
    return rows;
}

int fetchPageSize()
{
    return fetchPageSizeOverride() > 0 ? fetchPageSizeOverride() : kFetchPageSize;
}

bool needsQuotes(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u',' || u == u'"' || u == u'\n' || u == u'\r')
            return true;
    }
    return false;
}

// A spreadsheet takes a cell beginning with = + - @ (or a tab or return) for a formula; such a
// text is written behind a quote so that it opens as the text the list showed. Numbers stay.
QString inertCsvText(const QString& text)
{
    if (text.isEmpty() || !QStringLiteral("=+-@\t\r").contains(text.front()))
        return text;
    bool number = false;
    // "-5" parses as a number and stays as it is, while "-abc" and "=1+1" do not parse and become
    // "'-abc" and "'=1+1".
    text.toDouble(&number);
    return number ? text : QLatin1Char('\'') + text;
}

void appendCsvField(QString& line, const QString& field)
{
    const QString text = inertCsvText(field);
    if (!needsQuotes(text)) {
        line += text;
        return;
    }
    line += QLatin1Char('"');
    for (const QChar c : text) {
        // A quote inside a quoted field is doubled: a"b is written as "a""b".
        if (c == QLatin1Char('"'))
            line += c;
        line += c;
    }
    line += QLatin1Char('"');
}

// Writes the rows into the open temporary file; the caller renames or drops it. Lines
// gather as text and go out as UTF-8 in large pieces.
Outcome writeCsv(QFile& file, const QStringList& captions, const NextRow& next,
                 const Progress& progress)
{
    // Text goes to the file once more than 262144 characters have gathered. The extra 4096
    // reserved below leave room for the row that crosses the limit, so an ordinary row does not
    // make the buffer grow.
    constexpr qsizetype kChunkChars = 1 << 18;
    Outcome out;
    QString pending;
    pending.reserve(kChunkChars + 4096);
    auto line = [&pending](const auto& fields, auto textOf) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i)
                pending += QLatin1Char(',');
            appendCsvField(pending, textOf(fields[i]));
        }
        pending += QLatin1String("\r\n");
    };
    auto flush = [&file, &pending, &out] {
        const QByteArray bytes = pending.toUtf8();
        pending.resize(0); // keeps its room
        if (file.write(bytes) == bytes.size())
            return true;
        out.error = file.errorString();
        return false;
    };
    // The UTF-8 byte order mark tells Excel the encoding; without it Chinese text can open
    // garbled.
    if (file.write("\xEF\xBB\xBF") != 3) {
        out.error = file.errorString();
        return out;
    }
    line(captions, [](const QString& caption) { return caption; });
    QList<Cell> row;
    while (next(row)) {
        line(row, [](const Cell& cell) { return cell.text; });
        ++out.rows;
        if (pending.size() > kChunkChars && !flush())
            return out;
        if (progress && out.rows % kProgressStep == 0 && !progress(out.rows)) {
            out.result = Result::Cancelled;
            return out;
        }
    }
    if (!flush())
        return out;
    // QFile buffers what is written, so a full disk may show only at this flush. The result
    // becomes Written after it, not before.
    if (!file.flush()) {
        out.error = file.errorString();
        return out;
    }
    out.result = Result::Written;
    return out;
}

// A number or a date as the workbook's own kind of cell, with its format; other cells as text.
bool writeCell(lxw_worksheet* sheet, int r, int c, const Cell& cell, lxw_format* format)
{
    if (cell.value.typeId() == QMetaType::Double)
        return worksheet_write_number(sheet, r, c, cell.value.toDouble(), format) == LXW_NO_ERROR;
    // A date without a number format would appear in the sheet as a bare serial number, so it
    // falls through and is written as its text.
    if (cell.value.typeId() == QMetaType::QDateTime && format) {
        const QDateTime at = cell.value.toDateTime();
        lxw_datetime when{at.date().year(), at.date().month(),  at.date().day(),
                          at.time().hour(), at.time().minute(), double(at.time().second())};
        return worksheet_write_datetime(sheet, r, c, &when, format) == LXW_NO_ERROR;
    }
    // An empty cell is skipped and counts as success, so the sheet holds nothing at that place.
    if (cell.text.isEmpty())
        return true;
    const QByteArray text = cell.text.toUtf8();
    // libxlsxwriter refuses a string longer than 32767 characters, and one refused cell ends the
    // whole export as failed.
    return worksheet_write_string(sheet, r, c, text.constData(), nullptr) == LXW_NO_ERROR;
}

Outcome writeXlsx(const QString& tempName, const QStringList& captions, const NextRow& next,
                  const Progress& progress, const QList<int>& widths)
{
    Outcome out;
    const QByteArray name = QFile::encodeName(tempName);
    // The options hold a bare pointer into this array, so it is a named local that outlives the
    // workbook, not a temporary.
    QByteArray tmpdir = QFile::encodeName(QFileInfo(tempName).absolutePath());
    lxw_workbook_options options{};
    // In this mode a finished row can no longer be changed, so the cells have to be written row by
    // row from the top, captions first.
    options.constant_memory = LXW_TRUE; // rows go to disk as they come
    options.tmpdir = tmpdir.data();
    // Freed on every way out, a failed page's exception included; closing takes it over.
    const auto freeBook = [](lxw_workbook* b) { lxw_workbook_free(b); };
    std::unique_ptr<lxw_workbook, decltype(freeBook)> owned(
        workbook_new_opt(name.constData(), &options), freeBook);
    lxw_workbook* book = owned.get();
    if (!book) {
        out.error = QStringLiteral("无法创建文件");
        return out;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    for (int c = 0; c < widths.size() && c < captions.size(); ++c)
        worksheet_set_column(sheet, c, c, qBound(4, widths[c], 80), nullptr);
    for (int c = 0; c < captions.size(); ++c) {
        const QByteArray text = captions[c].toUtf8();
        worksheet_write_string(sheet, 0, c, text.constData(), bold);
    }
    std::map<QString, lxw_format*> numberFormats; // one format per distinct number format
    const auto formatFor = [&](const QString& numberFormat) -> lxw_format* {
        if (numberFormat.isEmpty())
            return nullptr;
        // A new number format gets a null entry here, which the reference then fills; later cells
        // with the same format share that one object.
        lxw_format*& format = numberFormats[numberFormat];
        if (!format) {
            format = workbook_add_format(book);
            format_set_num_format(format, numberFormat.toUtf8().constData());
        }
        return format;
    };
    const auto writeRow = [&](int r, const QList<Cell>& cells) {
        for (int c = 0; c < cells.size(); ++c) {
            if (!writeCell(sheet, r, c, cells[c], formatFor(cells[c].numberFormat)))
                return false;
        }
        return true;
    };
    bool ok = true;
    QList<Cell> row;
    while (ok && next(row)) {
        // Row 0 holds the captions, so data row n goes to sheet row n. With a limit of 1048576
        // rows the last index is 1048575, which leaves room for 1048575 data rows; the next one
        // stops the export.
        if (out.rows + 1 >= LXW_ROW_MAX) {
            out.error = QStringLiteral("行数超出 Excel 工作表的上限，请导出为 .csv");
            ok = false;
            break;
        }
        ok = writeRow(out.rows + 1, row);
        ++out.rows;
        if (progress && out.rows % kProgressStep == 0 && !progress(out.rows)) {
            // Returning here leaves the workbook with its owner, which frees it without putting
            // the file together.
            out.result = Result::Cancelled;
            return out;
        }
    }
    if (!ok) {
        if (out.error.isEmpty())
            out.error = QStringLiteral("写入失败");
        return out;
    }
    // The workbook file is assembled in this call, so a disk error can appear here although each
    // row was accepted. Ownership is given up first because workbook_close frees the book itself;
    // keeping it would free it twice.
    const lxw_error closed = workbook_close(owned.release());
    if (closed != LXW_NO_ERROR) {
        out.error = QString::fromUtf8(lxw_strerror(closed));
        return out;
    }
    out.result = Result::Written;
    return out;
}

QHeaderView* columnHeader(const QAbstractItemView* view)
{
    if (auto* table = qobject_cast<const QTableView*>(view))
        return table->horizontalHeader();
    if (auto* tree = qobject_cast<const QTreeView*>(view))
        return tree->header();
    // Views other than tables and trees have no column header to read, and exportView fails for
    // them before it creates a file.
    return nullptr;
}

QString cellText(const QAbstractItemModel* model, const QModelIndex& index)
{
    // The kit's models answer in one call; other models through what they show.
    const QVariant text = model->data(index, CellFormat::ExportTextRole);
    // Even an empty string is a final answer. A model that does not know the role returns an
    // invalid value, and the check state and then the displayed text are tried instead.
    if (text.typeId() == QMetaType::QString)
        return text.toString();
    const QVariant check = model->data(index, Qt::CheckStateRole);
    if (check.isValid())
        return check.toInt() == Qt::Checked ? QStringLiteral("是") : QStringLiteral("否");
    return model->data(index, Qt::DisplayRole).toString();
}

// The rows an export writes: every node of a tree, collapsed branches too; of a master-detail
// chain the deepest row of each path (caption rows left out), as its flat table has a line
// per detail, led by the cells of the rows above it.
void collectRows(const QAbstractItemModel* model, const QModelIndex& parent,
                 QList<QModelIndex>& rows)
{
    const auto* chain = qobject_cast<const MasterDetailTreeModel*>(model);
    const int count = model->rowCount(parent);
    for (int r = 0; r < count; ++r) {
        const QModelIndex row = model->index(r, 0, parent);
        if (!chain) {
            rows << row;
            collectRows(model, row, rows);
            continue;
        }
        if (chain->isCaptionRow(row))
            continue;
        // The size before and after the recursion shows whether the row had details. A master with
        // three detail rows adds those three and not itself; one with nothing but caption rows
        // below it adds itself.
        const qsizetype before = rows.size();
        collectRows(model, row, rows);
        if (rows.size() == before)
            rows << row; // a row without details stands alone
    }
}

// The columns written: the view's shown ones, and for a master-detail chain each deeper
// level's visible ones after them.
struct ExportColumns {
    // Logical column numbers in the order they are shown on screen.
    QList<int> top;
    // deeper[0] belongs to level 1, deeper[1] to level 2; the list stays empty for a model that is
    // no master-detail chain.
    QList<QList<int>> deeper;
};

Cell cellAt(const QAbstractItemModel* model, const QModelIndex& index)
{
    return Cell{cellText(model, index), model->data(index, CellFormat::ExportValueRole),
                model->data(index, CellFormat::ExportNumberFormatRole).toString()};
}

QList<Cell> rowCells(const QAbstractItemModel* model, const QModelIndex& row,
                     const ExportColumns& columns)
{
    QList<Cell> cells;
    if (columns.deeper.isEmpty()) {
        cells.reserve(columns.top.size());
        for (int c : columns.top)
            cells << cellAt(model, row.siblingAtColumn(c));
        return cells;
    }
    QList<QModelIndex> path; // the top row down to this one, one per level
    for (QModelIndex at = row; at.isValid(); at = at.parent())
        path.prepend(at);
    for (qsizetype level = 0; level <= columns.deeper.size(); ++level) {
        const QList<int>& shown = level == 0 ? columns.top : columns.deeper[level - 1];
        // Levels below the row are filled with blank cells, so that each line has as many cells as
        // there are captions. With two deeper levels and a level-1 row without details, the path
        // has two entries: levels 0 and 1 get their cells and level 2 stays blank.
        for (int c : shown)
            cells << (level < path.size() ? cellAt(model, path[level].siblingAtColumn(c)) : Cell{});
    }
    return cells;
}

// The statement a paged list was filled with, when the server paged it.
struct PagedSource {
    QString sql;
    int queryType = 2;
    PagedList list;
};

// Ties a view's callback to the view's lifetime as its child. The class declares no meta-object of
// its own, so the object name is what tells it from the view's other children in findChild.
class PagedListSource : public QObject {
public:
    PagedListSource(QObject* view, std::function<PagedList()> listSource)
        : QObject(view), source(std::move(listSource))
    {
        setObjectName(QStringLiteral("PagedListSource"));
    }
    std::function<PagedList()> source;
};

std::optional<PagedSource> pagedSource(const QAbstractItemView* view)
{
    auto* holder = view->findChild<PagedListSource*>(QStringLiteral("PagedListSource"),
                                                     Qt::FindDirectChildrenOnly);
    PagedList list = holder ? holder->source() : PagedList{};
    ClientDataSet* ds = list.pages;
    // A missing page size property reads as 0. Without a data set, a model factory or a positive
    // page size the list does not count as paged, and the export takes the rows already loaded in
    // the view.
    if (!ds || !list.modelOver || ds->property(QueryPageSizeProperty).toInt() <= 0)
        return std::nullopt;
    return PagedSource{ds->property(QuerySqlProperty).toString(),
                       ds->property(QueryTypeProperty).toInt(), std::move(list)};
}

// A paged list read again part by part from one snapshot on the server, so that no row is
// read twice or left out and no part reads the ones before it again. A reading left before
// its end (cancelled, failed) is ended on the server.
class PartReader {
public:
    explicit PartReader(const PagedSource& paged) : m_paged(paged) { }
    ~PartReader()
    {
        if (m_cursor.isEmpty())
            return;
        // An exception leaving a destructor would end the program, so a failed request is
        // swallowed here.
        try {
            SoapCtrl->SQLQuery(m_paged.sql, 0, 0, nullptr, m_paged.queryType, &m_cursor);
        } catch (...) {
            // the server ends an idle reading by itself
        }
    }
    // A copy would share the cursor, and both destructors would try to end the same reading.
    PartReader(const PartReader&) = delete;
    PartReader& operator=(const PartReader&) = delete;

    // The next part into page; false once every row was read.
    bool next(ClientDataSet& page)
    {
        // An empty cursor stands both for a reading not yet begun and for a finished one;
        // m_started tells the two apart.
        if (m_started && m_cursor.isEmpty())
            return false;
        m_started = true;
        // Parts are numbered from 1. The cursor goes in by pointer, so what the call stores there
        // is passed on with the next part and tells next() when to stop.
        m_total = SoapCtrl->SQLQuery(m_paged.sql, ++m_part, fetchPageSize(), &page,
                                     m_paged.queryType, &m_cursor);
        // A part without rows also ends the loop of the caller; if a cursor is still held then,
        // the destructor ends the reading.
        return page.recordCount() > 0;
    }
    int total() const { return m_total; }

private:
    // A reference, not a copy: the PagedSource must outlive the reader, whose destructor still
    // needs its SQL.
    const PagedSource& m_paged;
    QString m_cursor;
    bool m_started = false;
    int m_part = 0;
    int m_total = 0;
};

QString progressText(const QString& file, int done, int total)
{
    return QStringLiteral("正在导出“%1”…\n已完成 %2 / %3 行").arg(file).arg(done).arg(total);
}

// Every part of a paged list into whole, with the dialog moving; an outcome when the
// operator cancelled or a part failed.
std::optional<Outcome> fetchAll(const PagedSource& paged, ClientDataSet& whole,
                                QProgressDialog& dialog)
{
    // Reading shows its own label; the caller's text is put back at the end, for the writing that
    // follows.
    const QString label = dialog.labelText();
    QList<QVariantList> rows;
    QList<FieldDef> fields;
    ClientDataSet page;
    try {
        // Lives inside the try block, so a return on cancel or an error destroys it and ends the
        // reading on the server before the outcome is handed back.
        PartReader reader(paged);
        while (reader.next(page)) {
            fields = page.fields();
            const int count = page.recordCount();
            for (int r = 0; r < count; ++r) {
                // The values are copied out because the same page object is filled again by the
                // next part.
                QVariantList values;
                values.reserve(fields.size());
                for (int f = 0; f < fields.size(); ++f)
                    values << page.valueAt(r, f);
                rows << std::move(values);
            }
            // A maximum of 0 would turn the bar into a busy indicator, hence at least 1. With 2500
            // rows in parts of 1000 the value goes 1000, 2000, 2500.
            dialog.setMaximum(qMax(reader.total(), 1));
            dialog.setValue(qMin(int(rows.size()), dialog.maximum()));
            dialog.setLabelText(QStringLiteral("正在读取列表…\n已读取 %1 / %2 行")
                                    .arg(rows.size())
                                    .arg(reader.total()));
            // A click on the cancel button is delivered here, so wasCanceled() is asked
            // afterwards.
            QCoreApplication::processEvents();
            if (progressObserver())
                progressObserver()(&dialog, int(rows.size()));
            if (dialog.wasCanceled())
                return Outcome{Result::Cancelled, {}, 0};
        }
    } catch (const ServerError& e) {
        return Outcome{Result::Failed, e.message(), 0};
    } catch (const DataSetError& e) {
        return Outcome{Result::Failed, e.message(), 0};
    }
    whole.loadRows(fields, std::move(rows));
    dialog.setLabelText(label);
    dialog.setValue(0);
    return std::nullopt;
}

void removeMenuEntries(QMenu* menu, const QList<QAction*>& added)
{
    // An entry can be null here when its action was destroyed while the menu was open.
    for (QAction* action : added)
        if (action)
            menu->removeAction(action);
}

// A list without a pop-up menu of its window's still offers the kit's entries.
class DefaultMenu : public QObject {
public:
    DefaultMenu(QAbstractItemView* view) : QObject(view), m_view(view)
    {
        view->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A view whose window chose another context menu policy handles the event itself;
        // returning false passes it on.
        if (event->type() != QEvent::ContextMenu
            || m_view->contextMenuPolicy() != Qt::DefaultContextMenu)
            return false;
        popupEntries(m_view, static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }

private:
    QAbstractItemView* m_view;
};

} // namespace

Outcome writeFile(const QString& path, const QStringList& captions, const NextRow& next,
                  const Progress& progress, const QList<int>& widths)
{
    Outcome out;
    const QFileInfo target(path);
    const bool xlsx = target.suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0;
    if (!xlsx && target.suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) != 0) {
        out.error = QStringLiteral("请选择 .xlsx 或 .csv 文件");
        return out;
    }
    // The temporary file lies in the target's folder because a rename cannot cross file systems.
    // For list.csv it is named .list.csv. plus six characters that Qt puts in place of the X's.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                        + QStringLiteral(".XXXXXX"));
    if (!temp.open()) {
        out.error = QStringLiteral("无法写入文件夹“%1”：%2")
                        .arg(QDir::toNativeSeparators(target.absolutePath()), temp.errorString());
        return out;
    }
    // The next callback may ask the server in the middle of writing, so a failed page surfaces
    // here and becomes a failed outcome with its message.
    try {
        if (xlsx) {
            // libxlsxwriter opens the file by name itself. Closing the handle keeps the name, and
            // temp still removes the file if the export does not succeed.
            temp.close();
            out = writeXlsx(temp.fileName(), captions, next, progress, widths);
        } else {
            out = writeCsv(temp, captions, next, progress);
            temp.close();
        }
    } catch (const ServerError& e) {
        out = Outcome{Result::Failed, e.message(), out.rows};
    } catch (const DataSetError& e) {
        out = Outcome{Result::Failed, e.message(), out.rows};
    } catch (const std::exception& e) {
        out = Outcome{Result::Failed, QString::fromLocal8Bit(e.what()), out.rows};
    }
    if (out.result != Result::Written)
        return out; // the temporary file goes with temp
    // the temporary file is private; the list gets what an older file had, else the usual
    const QFileDevice::Permissions usual = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                           | QFileDevice::ReadUser | QFileDevice::WriteUser
                                           | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // Set before the rename, so the finished list appears under its name with the right
    // permissions from the start.
    QFile::setPermissions(temp.fileName(), target.exists() ? target.permissions() : usual);
    // rename() replaces an older file in one step
    if (std::rename(QFile::encodeName(temp.fileName()).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData())
        != 0) {
        // The older file is still in place at this point, and the temporary one is removed with
        // temp.
        out.result = Result::Failed;
        out.error = QStringLiteral("无法替换文件“%1”").arg(QDir::toNativeSeparators(path));
        return out;
    }
    // The file now lives under the target's name, so temp must no longer try to remove it.
    temp.setAutoRemove(false);
    return out;
}

void install(QAbstractItemView* view)
{
    auto* exportAction = new QAction(QStringLiteral("导出…"), view);
    exportAction->setObjectName(QLatin1String(kExportName));
    exportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    // The shortcut works while the focus is in this view or a child of it, so several lists in one
    // window can each have Ctrl+E without a clash.
    exportAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(exportAction, &QAction::triggered, view, [view] { exportWithDialog(view); });
    auto* resetAction = new QAction(QStringLiteral("恢复默认列宽"), view);
    resetAction->setObjectName(QLatin1String(kResetName));
    QObject::connect(resetAction, &QAction::triggered, view, [view] {
        // A view without a ListLayout ignores the entry.
        if (ListLayout* layout = ListLayout::of(view))
            layout->resetToDeclared();
    });
    view->addAction(exportAction);
    view->addAction(resetAction);
    new DefaultMenu(view);
}

QList<QAction*> viewActions(const QWidget* view)
{
    QList<QAction*> found;
    for (const char* name : {kExportName, kResetName})
        if (auto* action =
                view->findChild<QAction*>(QLatin1String(name), Qt::FindDirectChildrenOnly))
            found << action;
    // The export entry comes first when present; extendMenu uses the first entry to recognise a
    // menu it has already extended.
    return found;
}

void extendMenu(QWidget* view, QMenu* menu)
{
    // A second call while the entries are still in the menu adds nothing, so they do not appear
    // twice.
    const QList<QAction*> entries = viewActions(view);
    if (entries.isEmpty() || menu->actions().contains(entries.first()))
        return;
    QList<QPointer<QAction>> added;
    if (!menu->isEmpty())
        added << menu->addSeparator();
    // The actions stay owned by the view, which may be destroyed before the menu hides; the
    // guarded pointers then read null.
    for (QAction* action : entries) {
        menu->addAction(action);
        added << action;
    }
    // The window's own menu is as it declared it once it closes.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(menu, &QMenu::aboutToHide, menu, [menu, added, connection] {
        // The slot runs once per extension, or each later opening would leave one more connection
        // behind. Its handle is shared because it exists only after connect has returned.
        QObject::disconnect(*connection);
        QList<QAction*> actions;
        for (const QPointer<QAction>& a : added)
            actions << a.data();
        removeMenuEntries(menu, actions);
        // The separator was created by the menu, and removing it does not delete it. The export
        // and reset actions belong to the view and must survive, so only the separator is deleted.
        for (const QPointer<QAction>& a : added)
            if (a && a->isSeparator() && a->parent() == menu)
                a->deleteLater();
    });
}

void popupEntries(QAbstractItemView* view, const QPoint& globalPos)
{
    auto* menu = new QMenu(view);
    menu->setObjectName(QStringLiteral("ListMenu"));
    // popup() returns at once, so the menu lives on the heap and deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addActions(viewActions(view));
    menu->popup(globalPos);
}

Outcome exportView(QAbstractItemView* view, const QString& path, QWidget* parent)
{
    QAbstractItemModel* model = view->model();
    QHeaderView* header = columnHeader(view);
    if (!model || !header)
        return Outcome{Result::Failed, QStringLiteral("列表尚未打开"), 0};
    ExportColumns columns;
    QStringList captions;
    QList<int> widths;
    // Walks the columns by their place on screen, so columns the operator moved are written in the
    // moved order and hidden ones are left out.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        columns.top << logical;
        captions << model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
        // Turns pixels into character widths at 7 pixels each: 210 becomes 30. writeXlsx then
        // keeps the value between 4 and 80.
        widths << header->sectionSize(logical) / 7;
    }
    if (const auto* chain = qobject_cast<const MasterDetailTreeModel*>(model)) {
        for (int level = 1; level < chain->levelCount(); ++level) {
            QList<int> shown;
            // The header describes the top level, so deeper levels take captions, order and widths
            // from their declared columns; a column without a width gets 12 characters.
            const QList<GridColumn>& declared = chain->level(level).columns;
            for (int c = 0; c < declared.size(); ++c) {
                if (!declared[c].visible)
                    continue;
                shown << c;
                captions << declared[c].caption;
                widths << (declared[c].width > 0 ? declared[c].width / 7 : 12);
            }
            columns.deeper << shown;
        }
    }
    const QString fileName = QFileInfo(path).fileName();

    // the status bar names the export while a page takes long
    const LongWork::Naming naming(QStringLiteral("正在导出“%1”…").arg(QFileInfo(path).fileName()));
    QProgressDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("导出"));
    dialog.setLabelText(QStringLiteral("正在导出“%1”…").arg(fileName));
    dialog.setCancelButtonText(QStringLiteral("取消"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(0);
    // The count can reach the maximum while detail rows of the last top row are still to be
    // written. With automatic closing or resetting the dialog would finish too early.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumWidth(360);

    // Rows come from the loaded view, or page by page from the server.
    NextRow next;
    QList<QModelIndex> rows;
    int at = 0;
    int topDone = 0; // top-level rows written, which the dialog counts
    const std::optional<PagedSource> paged = pagedSource(view);
    ClientDataSet page;
    // Declared after page so that it is destroyed before the data set it reads; parts likewise
    // goes before paged, which it refers to.
    std::unique_ptr<QAbstractItemModel> pageModel;
    std::optional<PartReader> parts;
    QModelIndex lastTop; // of the row written last
    const auto take = [&](const QAbstractItemModel* from, QList<Cell>& row) {
        const QModelIndex index = rows[at++];
        row = rowCells(from, index, columns);
        QModelIndex top = index;
        while (top.parent().isValid())
            top = top.parent();
        // Detail rows under one top row count once: a master written as three lines moves the
        // dialog by one. This matches the maximum, which counts top-level rows.
        if (top != lastTop)
            ++topDone;
        lastTop = top;
    };
    if (paged && paged->list.whole) {
        dialog.show();
        if (std::optional<Outcome> stopped = fetchAll(*paged, page, dialog))
            return *stopped;
        // From here a list fetched whole is treated like one loaded in the view: the branch below
        // walks this model instead of the view's.
        pageModel = paged->list.modelOver(page);
        model = pageModel.get();
    }
    if (paged && !paged->list.whole) {
        parts.emplace(*paged);
        next = [&](QList<Cell>& row) {
            // A loop, because a part may give a model with no rows to write; the next part is then
            // fetched. The old model goes before its page is filled again.
            while (!pageModel || at >= rows.size()) {
                pageModel.reset();
                // A new model may get the old one's address, and its first row would then compare
                // equal to the stale index and not be counted.
                lastTop = QModelIndex();
                if (!parts->next(page))
                    return false;
                dialog.setMaximum(qMax(parts->total(), 1));
                pageModel = paged->list.modelOver(page);
                rows.clear();
                collectRows(pageModel.get(), {}, rows);
                at = 0;
            }
            take(pageModel.get(), row);
            return true;
        };
    } else {
        collectRows(model, {}, rows);
        // Top-level rows, not lines of the file, in line with what topDone counts.
        dialog.setMaximum(qMax(int(model->rowCount()), 1));
        next = [&](QList<Cell>& row) {
            if (at >= rows.size())
                return false;
            take(model, row);
            return true;
        };
    }
    dialog.show();
    QCoreApplication::processEvents();
    QElapsedTimer sinceRepaint;
    sinceRepaint.start();
    const Progress progress = [&dialog, &sinceRepaint, &topDone, &fileName](int done) {
        // Returning true lets the writer go on. With an observer set no report is dropped, so what
        // it sees does not depend on timing.
        if (sinceRepaint.elapsed() < kRepaintMs && !progressObserver())
            return true;
        sinceRepaint.restart();
        // The done argument counts written lines, which for a master-detail list can exceed the
        // maximum; topDone is shown instead.
        dialog.setValue(qMin(topDone, dialog.maximum()));
        dialog.setLabelText(progressText(fileName, topDone, dialog.maximum()));
        QCoreApplication::processEvents(); // keep painting while rows go out
        if (progressObserver())
            progressObserver()(&dialog, done);
        return !dialog.wasCanceled();
    };
    Outcome out = writeFile(path, captions, next, progress, widths);
    dialog.close();
    return out;
}

void exportWithDialog(QAbstractItemView* view)
{
    QString path;
    if (fileChooser()) {
        path = fileChooser()();
    } else {
        QFileDialog dialog(view->window(), QStringLiteral("导出列表"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters(
            {QStringLiteral("Excel 工作簿 (*.xlsx)"), QStringLiteral("CSV 文件（UTF-8）(*.csv)")});
        dialog.setDefaultSuffix(QStringLiteral("xlsx"));
        QObject::connect(
            &dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
                // Keeps the suffix in step with the chosen filter, since writeFile picks the
                // format by suffix alone: "list" under the CSV filter becomes list.csv.
                dialog.setDefaultSuffix(f.contains(QLatin1String("csv")) ? QStringLiteral("csv")
                                                                         : QStringLiteral("xlsx"));
            });
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().first();
    }
    // A dismissed dialog leaves the path empty, and nothing is written or reported.
    if (path.isEmpty())
        return;
    const Outcome out = exportView(view, path, view->window());
    // A cancelled export matches neither branch and ends without a message.
    if (out.result == Result::Written)
        ShowInfoBox(
            QStringLiteral("已导出%1行到“%2”。").arg(out.rows).arg(QDir::toNativeSeparators(path)));
    else if (out.result == Result::Failed)
        ShowErrorBox(QStringLiteral("导出失败：%1").arg(out.error));
}

void setPagedList(QAbstractItemView* view, std::function<PagedList()> source)
{
    // Removes an earlier source first, so that the lookup by name finds the new one; deleting null
    // is harmless when there was none.
    delete view->findChild<PagedListSource*>(QStringLiteral("PagedListSource"),
                                             Qt::FindDirectChildrenOnly);
    new PagedListSource(view, std::move(source));
}

void setFileChooserForTests(std::function<QString()> chooser)
{
    fileChooser() = std::move(chooser);
}

void setProgressObserverForTests(std::function<void(QProgressDialog*, int)> observer)
{
    progressObserver() = std::move(observer);
}

// Zero or a negative number brings back the default of kFetchPageSize rows.
void setFetchPageSizeForTests(int rows) { fetchPageSizeOverride() = rows; }

} // namespace ListExport
