// Exporting a 100,000-row grid (texts, flags, prices, dates) through the kit, beside a plain
// loop that writes the same, already formatted rows; the closing figure is their ratio.
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/ListExport.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

namespace {

constexpr int kRows = 100000;

// The directory is created on the first call and removed with its contents when the static is
// destroyed at exit, so the exported files do not outlive the run.
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Borrowed pointer to the data set that lives in main; it must be set before products() is first
// called, since that dereferences it without a check.
ClientDataSet* g_products = nullptr;
// Created by grid() on first use and deleted by main.
DataGridView* g_grid = nullptr;

// An empty data set is the sign that it still has to be filled, so the first call loads the rows
// and later calls return the same data.
ClientDataSet& products()
{
    ClientDataSet& ds = *g_products;
    if (ds.recordCount() == 0) {
        QList<FieldDef> fields{
            {"PRODUCT_CODE", FieldType::String, 20}, {"PRODUCT_NAME", FieldType::String, 60},
            {"FACTORY_NAME", FieldType::String, 60}, {"SPEC", FieldType::String, 30},
            {"ENABLE_FLAG", FieldType::String, 1},   {"STATE", FieldType::String, 1},
            {"HIT_PRICE", FieldType::Number, 0},     {"CREATE_DATE", FieldType::DateTime, 0}};
        QList<QVariantList> rows;
        rows.reserve(kRows);
        const QDateTime day(QDate(2026, 12, 1), QTime(8, 30));
        // Values follow the order of the field list above. Row 4 becomes code P0000004, factory
        // suffix 4, flag "1", state "1", price 1.48 and date 2026-12-05 08:30. The flag is "0" on
        // every third row, and the state cycles through 0, 1 and 2, the three keys the grid's
        // combo column knows.
        for (int r = 0; r < kRows; ++r)
            rows << QVariantList{QStringLiteral("P%1").arg(r, 7, 10, QLatin1Char('0')),
                                 QStringLiteral("阿莫西林胶囊%1").arg(r),
                                 QStringLiteral("华北制药股份有限公司%1").arg(r % 300),
                                 QStringLiteral("0.25g*24粒"),
                                 QString(r % 3 ? "1" : "0"),
                                 QString::number(r % 3),
                                 r * 0.37,
                                 day.addDays(r % 400)};
        ds.loadRows(fields, std::move(rows));
    }
    return ds;
}

// The widget is built on demand because it needs a live QApplication, which main creates first; a
// namespace-scope object would be constructed too early.
DataGridView& grid()
{
    if (!g_grid) {
        auto* g = g_grid = new DataGridView;
        g->setDataSet(
            &products(),
            {GridColumn::text("编码", "PRODUCT_CODE"), GridColumn::text("通用名", "PRODUCT_NAME"),
             GridColumn::text("生产企业", "FACTORY_NAME"), GridColumn::text("规格", "SPEC"),
             GridColumn::checkBox("启用", "ENABLE_FLAG"),
             GridColumn::imageCombo("状态", "STATE",
                                    {{"0", "新建", {}}, {"1", "发布", {}}, {"2", "停用", {}}}),
             GridColumn::ofKind(GridColumn::Kind::Currency, "成交价", "HIT_PRICE")
                 .setDisplayFormat("0.00"),
             GridColumn::ofKind(GridColumn::Kind::Date, "创建日期", "CREATE_DATE")});
        g->resize(900, 600);
    }
    return *g_grid;
}

// The rows as the grid shows them, formatted once, for the plain loops.
const QList<QStringList>& shown()
{
    // The lambda runs once, on the first call, and walks the whole model; later calls return the
    // stored rows without touching the grid.
    static QList<QStringList> rows = [] {
        QList<QStringList> out;
        const QAbstractItemModel* m = grid().model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < m->columnCount(); ++c) {
                // Only cells with a valid check state are treated as check boxes and written as 是
                // or 否; the others use the model's display text, so flag columns do not end up
                // blank.
                const QVariant check = m->data(m->index(r, c), Qt::CheckStateRole);
                row << (check.isValid() ? QString(check.toInt() == Qt::Checked ? "是" : "否")
                                        : m->data(m->index(r, c)).toString());
            }
            out << row;
        }
        return out;
    }();
    return rows;
}

// The csv and xlsx runs share this body and differ only in the file name passed in, and each pass
// exports to the same path.
void BM_KitExport(benchmark::State& state, const char* name)
{
    const QString path = folder().filePath(name);
    for (auto _ : state) {
        const ListExport::Outcome out = ListExport::exportView(&grid(), path, nullptr);
        // A short export would look fast, so a row count other than kRows marks the run as failed.
        if (out.rows != kRows)
            state.SkipWithError("rows missing");
    }
    state.counters["rows"] = kRows;
}

// Only the texts the grid shows, read from its model: the part no plain loop has.
void BM_GridTexts(benchmark::State& state)
{
    const QAbstractItemModel* m = grid().model();
    for (auto _ : state) {
        qsizetype chars = 0;
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c) {
                const QModelIndex i = m->index(r, c);
                // Check box cells are left out because they carry a state and not a text. Summing
                // the lengths gives the loop a result that depends on each text fetched.
                if (!m->data(i, Qt::CheckStateRole).isValid())
                    chars += m->data(i).toString().size();
            }
        benchmark::DoNotOptimize(chars);
    }
    state.counters["rows"] = kRows;
}

void BM_PlainCsv(benchmark::State& state)
{
    const QList<QStringList>& rows = shown();
    for (auto _ : state) {
        // WriteOnly truncates the file left by the previous pass, and the QFile destructor closes
        // it at the end of each pass, so flushing is included in the time.
        QFile file(folder().filePath("plain.csv"));
        file.open(QIODevice::WriteOnly);
        for (const QStringList& row : rows)
            file.write(row.join(QLatin1Char(',')).toUtf8() + "\r\n");
    }
    state.counters["rows"] = kRows;
}

void BM_PlainXlsx(benchmark::State& state)
{
    const QList<QStringList>& rows = shown();
    const QByteArray path = QFile::encodeName(folder().filePath("plain.xlsx"));
    for (auto _ : state) {
        lxw_workbook_options options{};
        // In constant memory mode libxlsxwriter writes a row out once a later one is started, so
        // cells must arrive in row order. The loops below keep to that by having the row outside
        // and the column inside.
        options.constant_memory = LXW_TRUE;
        lxw_workbook* book = workbook_new_opt(path.constData(), &options);
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                worksheet_write_string(sheet, r, c, rows[r][c].toUtf8().constData(), nullptr);
        // Closing assembles the file on disk and frees the workbook, so it has to stay inside the
        // timed loop.
        workbook_close(book);
    }
    state.counters["rows"] = kRows;
}

BENCHMARK(BM_GridTexts)->Unit(benchmark::kMillisecond);
// The second argument labels the run, shown as BM_KitExport/csv, and the third is passed on as
// name. Each kit run is registered directly before its plain counterpart so that they are reported
// side by side.
BENCHMARK_CAPTURE(BM_KitExport, csv, "kit.csv")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCsv)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KitExport, xlsx, "kit.xlsx")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainXlsx)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the default must be set
    // before that; a value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ClientDataSet ds;
    // Has to come before shown(), which reaches products() through grid().
    g_products = &ds;
    shown(); // formatting is not the plain loops' part
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_grid; // before its data set and the application
    return 0;
}
