// A paged list larger than many server parts exported whole, read back by Python's own zip,
// XML and csv readers rather than ours: every row once, numbers as numbers in the grid's
// format, dates as dates, codes as text; the progress counts rows of the total; a cancel
// leaves no file. With TRAVO_TEST_SERVER_DB=postgresql the server runs on PostgreSQL.

#include "TestDataModule.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/SearchPage.h"
#include "admin/common/server/RunParam.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/ListExport.h"
#include "tests/support/SoapCtrlSession.h"
#include "tests/support/TestServer.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProgressDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

namespace {

// With 64 rows per part, 3000 orders need 46 full parts and one of 56 rows, and the cancel test
// can stop at 1000 rows with most of the list still to come.
constexpr int kOrders = 3000;
constexpr int kPartRows = 64; // rows per request: the export crosses 47 parts

// Prints the file's rows as JSON: a workbook's cells as [kind, value, number format] (kind
// "n" for numbers, "s" for text), a csv's as texts, and whether the csv starts with a BOM.
const char* const kReader = R"PY(
import csv, json, re, sys, zipfile
import xml.etree.ElementTree as ET
path = sys.argv[1]
if path.endswith('.csv'):
    raw = open(path, 'rb').read()
    rows = list(csv.reader(raw.decode('utf-8-sig').splitlines()))
    print(json.dumps({'bom': raw.startswith(b'\xef\xbb\xbf'), 'rows': rows}))
    sys.exit(0)
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
book = zipfile.ZipFile(path)
styles = ET.fromstring(book.read('xl/styles.xml'))
codes = {int(f.get('numFmtId')): f.get('formatCode') for f in styles.iterfind('.//m:numFmts/m:numFmt', ns)}
xfs = [int(x.get('numFmtId', '0')) for x in styles.find('m:cellXfs', ns)]
shared = []
if 'xl/sharedStrings.xml' in book.namelist():
    for si in ET.fromstring(book.read('xl/sharedStrings.xml')).iterfind('m:si', ns):
        shared.append(''.join(t.text or '' for t in si.iter('{%s}t' % ns['m'])))
def column(ref):
    n = 0
    for ch in re.match('[A-Z]+', ref).group(0):
        n = n * 26 + ord(ch) - 64
    return n - 1
rows = []
for row in ET.fromstring(book.read('xl/worksheets/sheet1.xml')).iterfind('.//m:row', ns):
    cells = []
    for c in row.iterfind('m:c', ns):
        while len(cells) < column(c.get('r')):
            cells.append(['s', '', ''])
        kind, style = c.get('t', 'n'), int(c.get('s', '0'))
        fmt = codes.get(xfs[style], '') if style < len(xfs) else ''
        if kind == 'n':
            cells.append(['n', float(c.find('m:v', ns).text), fmt])
        elif kind == 's':
            cells.append(['s', shared[int(c.find('m:v', ns).text)], fmt])
        else:
            cells.append(['s', ''.join(t.text or '' for t in c.iter('{%s}t' % ns['m'])), fmt])
    rows.append(cells)
print(json.dumps({'rows': rows}))
)PY";

// An empty object stands for a reader that did not start, ran over 60 seconds or ended with an
// error. The callers then see an empty rows array, so their size checks stop the test before a row
// is indexed.
QJsonObject readBack(const QString& path)
{
    QProcess python;
    python.start("python3", {"-c", kReader, path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Pads to five digits, so 12 becomes "00012". Reading it back with toInt gives 12 again, which is
// how the tests find the order a row belongs to.
QString code(int i) { return QString("%1").arg(i, 5, 10, QChar('0')); }
// The results are multiples of a quarter, which a double holds exactly, so the test may compare
// read-back amounts with equality: 12 gives 150.25.
double money(int i) { return i * 12.5 + 0.25; }
// The remainder keeps the dates within 2026: 12 gives 13 January, 364 gives 31 December and 365
// starts again at 1 January.
QDate day(int i) { return QDate(2026, 1, 1).addDays(i % 365); }

// Orders whose list is ordered by a remark five of them share, paged by the pager.
class WholeListExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestDataModule().SetAppFolderForTests(settings.path());
        RunParam.UserId = "U001";
        server = std::make_unique<travo::test::TestServer>();
        // One INSERT carries all the rows; a comma goes before each row but the first. Order 12
        // adds ('X12', '00012', '2026-01-13 08:30:00', 150.25, 12, '备注2'). The time of day is
        // there to be dropped, as the tests expect whole days.
        std::string sql = "INSERT INTO TRA_ORDER (ORD_ID, ORD_CODE, ORD_DATE, ITEM_MONEY, "
                          "ITEM_COUNT, ORD_REMARK) VALUES ";
        for (int i = 1; i <= kOrders; ++i)
            sql += QString("%1('X%2', '%3', '%4 08:30:00', %5, %6, '备注%7')")
                       .arg(i > 1 ? "," : "")
                       .arg(i)
                       .arg(code(i), day(i).toString("yyyy-MM-dd"))
                       .arg(money(i), 0, 'f', 2)
                       .arg(i % 40)
                       .arg(i % 5)
                       .toStdString();
        server->exec(sql);
        // The session is built on the address the server gives, so the server has to exist first;
        // TearDown lets them go in the opposite order.
        session = std::make_unique<SoapCtrlSession>(
            server->signedInUrl(travo::test::TestServer::testOperator()));
        window.resize(800, 400);
        search = new SearchPage(
            {.dataSet = &orders,
             .columns = {GridColumn::text("单号", "ORD_CODE"),
                         GridColumn::ofKind(GridColumn::Kind::Date, "日期", "ORD_DATE"),
                         GridColumn::ofKind(GridColumn::Kind::Currency, "金额", "ITEM_MONEY")
                             .setDisplayFormat("¥,0.00"),
                         GridColumn::text("品种数", "ITEM_COUNT"),
                         GridColumn::text("备注", "ORD_REMARK")},
             .statement =
                 [] {
                     // Five remarks for 3000 orders leave 600 rows tied on the sole sort key. SQL
                     // promises no order among ties, so parts fetched one by one could repeat or
                     // miss rows unless the tie is settled elsewhere. That is what the row checks
                     // look for.
                     return QString("SELECT ORD_ID, ORD_CODE, ORD_DATE, ITEM_MONEY, ITEM_COUNT, "
                                    "ORD_REMARK FROM TRA_ORDER ORDER BY ORD_REMARK");
                 }},
            &window);
        window.show();
        search->query();
        ListExport::setFetchPageSizeForTests(kPartRows);
    }
    void TearDown() override
    {
        // Page size and observer belong to ListExport, not to this fixture, and would carry over
        // to later tests. The observer may also hold references to locals of a test body that has
        // already returned.
        ListExport::setFetchPageSizeForTests(0);
        ListExport::setProgressObserverForTests({});
        session.reset();
        server.reset();
        Data_Module->SetAppFolderForTests({});
        RunParam.UserId.clear();
    }
    // Hidden files count too, so a partly written file under a dotted name would also show up as
    // left behind.
    QStringList folderFiles() const
    {
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Kept apart from the export folder, so nothing written to the application folder can appear
    // in folderFiles.
    QTemporaryDir settings;
    QTemporaryDir folder;
    std::unique_ptr<travo::test::TestServer> server;
    std::unique_ptr<SoapCtrlSession> session;
    QWidget window;
    ClientDataSet orders;
    SearchPage* search = nullptr;
};

TEST_F(WholeListExportTest, EveryRowOnceWithNumbersAndDatesAsTheWorkbookKeepsThem)
{
    // Without this precondition an export of just the loaded rows could pass as an export of the
    // whole list.
    ASSERT_LT(orders.recordCount(), kOrders) << "the window holds one page";
    const QString xlsx = folder.filePath("orders.xlsx");
    const QString csv = folder.filePath("orders.csv");
    for (const QString& path : {xlsx, csv}) {
        const ListExport::Outcome out = ListExport::exportView(search->grid(), path, &window);
        ASSERT_EQ(out.result, ListExport::Result::Written) << out.error.toStdString();
        EXPECT_EQ(out.rows, kOrders);
    }

    const QJsonArray book = readBack(xlsx)["rows"].toArray();
    ASSERT_EQ(book.size(), kOrders + 1);
    EXPECT_EQ(book[0].toArray()[2].toArray()[1].toString(), "金额");
    std::set<QString> codes;
    // Row 0 is the header. The order within a remark is not known, so each row's expected values
    // are worked out from its own code: "00012" means order 12, dated 46035 in workbook days.
    for (int r = 1; r < book.size(); ++r) {
        const QJsonArray cells = book[r].toArray();
        const QString text = cells[0].toArray()[1].toString();
        codes.insert(text);
        const int i = text.toInt();
        SCOPED_TRACE(text.toStdString());
        ASSERT_EQ(cells[0].toArray()[0], "s") << "a code stays text with its zeros";
        // Dates count days from 1899-12-30 in a workbook.
        EXPECT_EQ(cells[1].toArray(),
                  (QJsonArray{"n", double(QDate(1899, 12, 30).daysTo(day(i))), "yyyy-mm-dd"}));
        // The cell keeps the bare number; the currency sign lives in the format, where the grid's
        // ¥,0.00 has become a quoted sign with thousands groups.
        EXPECT_EQ(cells[2].toArray(), (QJsonArray{"n", money(i), "\"¥\"#,##0.00"}));
        // This column is declared as text like the code column, yet its values must arrive as
        // numbers. The empty last item means the reader found no custom number format for the
        // cell.
        EXPECT_EQ(cells[3].toArray(), (QJsonArray{"n", double(i % 40), ""}));
        EXPECT_EQ(cells[4].toArray()[1], QString("备注%1").arg(i % 5));
        // HasFailure covers the whole test so far, so an earlier failure also ends the loop after
        // its first row. The count of distinct codes below then fails as a consequence.
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << QJsonDocument(cells).toJson(QJsonDocument::Compact).toStdString();
            break; // one row tells enough
        }
    }
    // The sheet has exactly 3000 data rows, so 3000 different codes leave no room for a repeated
    // or a missing one.
    EXPECT_EQ(codes.size(), std::size_t(kOrders)) << "every row once";

    const QJsonObject text = readBack(csv);
    EXPECT_TRUE(text["bom"].toBool());
    const QJsonArray lines = text["rows"].toArray();
    ASSERT_EQ(lines.size(), kOrders + 1);
    std::set<QString> csvCodes;
    for (int r = 1; r < lines.size(); ++r)
        csvCodes.insert(lines[r].toArray()[0].toString());
    EXPECT_EQ(csvCodes, codes);
    // Order 12 worked out: 12 * 12.5 + 0.25 is 150.25, 12 % 40 is 12 and 12 % 5 is 2. Here the
    // amount is formatted text, sign included. The row is searched for anywhere because its place
    // in the list is not fixed.
    EXPECT_TRUE(lines.contains(QJsonArray{"00012", "2026-01-13", "¥150.25", "12", "备注2"}))
        << QJsonDocument(lines[1].toArray()).toJson(QJsonDocument::Compact).toStdString();
}

TEST_F(WholeListExportTest, ProgressCountsRowsOfTheTotalAndACancelLeavesNoFile)
{
    QList<int> values;
    QString label;
    ListExport::setProgressObserverForTests([&](QProgressDialog* dialog, int) {
        EXPECT_EQ(dialog->maximum(), kOrders);
        values << dialog->value();
        label = dialog->labelText();
    });
    ASSERT_EQ(ListExport::exportView(search->grid(), folder.filePath("all.csv"), &window).result,
              ListExport::Result::Written);
    // Sorted values may still all be equal, so the growth from first to last is checked as well.
    ASSERT_GE(values.size(), 5);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_GT(values.last(), values.first());
    EXPECT_TRUE(label.contains(QString("/ %1 行").arg(kOrders))) << label.toStdString();

    for (const char* name : {"stop.xlsx", "stop.csv"}) {
        // The cancel comes from inside the progress callback, about a third of the way through, so
        // rows have been fetched when the export has to give up.
        ListExport::setProgressObserverForTests([](QProgressDialog* dialog, int done) {
            if (done >= 1000)
                dialog->cancel();
        });
        EXPECT_EQ(ListExport::exportView(search->grid(), folder.filePath(name), &window).result,
                  ListExport::Result::Cancelled);
    }
    // The finished export from the first half stays; neither cancelled name may appear beside it.
    EXPECT_EQ(folderFiles(), QStringList{"all.csv"});
}

} // namespace
