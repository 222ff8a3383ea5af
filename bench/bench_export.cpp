// A whole paged list exported through the window's path (a grid filled page by page from an
// in-process server, read again part by part from one snapshot) beside a plain loop that
// reads the same rows straight from the database and writes them; 100,000 and 600,000 rows,
// csv and xlsx. Counters: the plain loop's time, the ratio, and the memory the export added
// at its peak beside the size of the list's text (it must not hold the list twice).
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/SearchPage.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/ListExport.h"
#include "bench/LibraryBench.h"
#include "server/db/Connection.h"
#include "server/db/Database.h"
#include "server/http/EmbeddedServer.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kMostRows = 600000;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

std::string statement(int rows)
{
    return "SELECT ORD_ID, ORD_CODE, ORD_DATE, ITEM_MONEY, ITEM_COUNT, ORD_REMARK FROM TRA_ORDER"
           " WHERE ORD_ID <= 'X"
           + QString("%1").arg(rows, 7, 10, QChar('0')).toStdString() + "' ORDER BY ORD_REMARK";
}

const std::string& dbFile()
{
    static const std::string path = folder().filePath("orders.db").toStdString();
    return path;
}

void fillOrders()
{
    travo::db::Connection connection = travo::db::openWritable(dbFile());
    connection.exec("BEGIN");
    travo::db::Statement insert(connection,
                                "INSERT INTO TRA_ORDER (ORD_ID, ORD_CODE, ORD_DATE, ITEM_MONEY,"
                                " ITEM_COUNT, ORD_REMARK) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    for (int i = 1; i <= kMostRows; ++i) {
        const std::string n = QString("%1").arg(i, 7, 10, QChar('0')).toStdString();
        insert.bind(1, "X" + n).bind(2, n).bind(3, "2026-12-01 08:30:00");
        insert.bind(4, i * 0.37).bind(5, i % 40).bind(6, "备注" + std::to_string(i % 50));
        insert.run();
        insert.reset();
    }
    connection.exec("COMMIT");
}

std::size_t kibibytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::stoul(line.substr(std::string(field).size()));
    return 0;
}

// The peak of resident memory starts again from what is resident now (Linux 4.0 and later).
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Window {
    QWidget box;
    ClientDataSet orders;
    SearchPage* search = nullptr;
};

std::unique_ptr<Window> openWindow(int rows)
{
    auto window = std::make_unique<Window>();
    window->search = new SearchPage(
        {.dataSet = &window->orders,
         .columns = {GridColumn::text("单号", "ORD_CODE"),
                     GridColumn::ofKind(GridColumn::Kind::Date, "日期", "ORD_DATE"),
                     GridColumn::ofKind(GridColumn::Kind::Currency, "金额", "ITEM_MONEY")
                         .setDisplayFormat("¥,0.00"),
                     GridColumn::text("品种数", "ITEM_COUNT"),
                     GridColumn::text("备注", "ORD_REMARK")},
         .statement = [rows] { return QString::fromStdString(statement(rows)); }},
        &window->box);
    window->box.resize(900, 600);
    window->search->query();
    return window;
}

// The same rows straight from the database, written without the kit.
void plainExport(int rows, bool xlsx, const QString& path)
{
    travo::db::Connection connection = travo::db::openReadOnly(dbFile());
    travo::db::Statement read(connection, statement(rows));
    if (!xlsx) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("\xEF\xBB\xBF");
        while (read.step()) {
            const std::string line =
                read.text(1) + "," + read.text(2).substr(0, 10) + "," + std::to_string(read.real(3))
                + "," + std::to_string(read.integer(4)) + "," + read.text(5) + "\r\n";
            file.write(line.data(), qint64(line.size()));
        }
        return;
    }
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray name = QFile::encodeName(path);
    lxw_workbook* book = workbook_new_opt(name.constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* money = workbook_add_format(book);
    format_set_num_format(money, "\"¥\"#,##0.00");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_datetime when{2026, 12, 1, 0, 0, 0};
    for (int r = 1; read.step(); ++r) {
        worksheet_write_string(sheet, r, 0, read.text(1).c_str(), nullptr);
        worksheet_write_datetime(sheet, r, 1, &when, date);
        worksheet_write_number(sheet, r, 2, read.real(3), money);
        worksheet_write_number(sheet, r, 3, double(read.integer(4)), nullptr);
        worksheet_write_string(sheet, r, 4, read.text(5).c_str(), nullptr);
    }
    workbook_close(book);
}

void BM_WholeListExport(benchmark::State& state, bool xlsx)
{
    const int rows = int(state.range(0));
    const QString kitPath = folder().filePath(xlsx ? "kit.xlsx" : "kit.csv");
    const QString plainPath = folder().filePath(xlsx ? "plain.xlsx" : "plain.csv");
    double kitSeconds = 0;
    double plainSeconds = 0;
    std::size_t extraKiB = 0;
    for (auto _ : state) {
        std::unique_ptr<Window> window = openWindow(rows);
        const std::size_t before = kibibytes("VmRSS:");
        resetPeak();
        const auto start = std::chrono::steady_clock::now();
        const ListExport::Outcome out =
            ListExport::exportView(window->search->grid(), kitPath, nullptr);
        const auto kitDone = std::chrono::steady_clock::now();
        const std::size_t peak = kibibytes("VmHWM:");
        extraKiB = peak > before ? peak - before : 0;
        if (out.rows != rows)
            state.SkipWithError("rows missing");
        plainExport(rows, xlsx, plainPath);
        plainSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - kitDone).count();
        kitSeconds = std::chrono::duration<double>(kitDone - start).count();
        state.SetIterationTime(kitSeconds);
    }
    state.counters["rows"] = rows;
    state.counters["plain_s"] = plainSeconds;
    state.counters["ratio"] = plainSeconds > 0 ? kitSeconds / plainSeconds : 0;
    state.counters["peak_extra_MiB"] = double(extraKiB) / 1024;
    state.counters["file_MiB"] = double(QFileInfo(plainPath).size()) / (1024 * 1024);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    travo::server::EmbeddedServer::Options options;
    options.dbFile = dbFile();
    options.seed = "none";
    travo::server::EmbeddedServer server(options);
    server.start();
    fillOrders();
    const travo::auth::Operator user{"U1", "u1", "张三", "O1", "第一医院", "第一医院"};
    travo::bench::pointLibraryAt(server.url(), server.openSession(user));
    travo::bench::failOnMessageBoxes();
    for (bool xlsx : {false, true})
        benchmark::RegisterBenchmark(xlsx ? "WholeListExport/xlsx" : "WholeListExport/csv",
                                     BM_WholeListExport, xlsx)
            ->Arg(100000)
            ->Arg(kMostRows)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
