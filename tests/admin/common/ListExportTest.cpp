// Exporting a whole list (paged ones fetched again from the server), the export's pop-up
// entries and shortcut, and the operator's column layout kept between sessions.

#include "admin/common/views/ListExport.h"
#include "TestDataModule.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/DataSetModel.h"
#include "admin/common/forms/ActionTable.h"
#include "admin/common/forms/BaseForm.h"
#include "admin/common/forms/SearchPage.h"
#include "admin/common/server/RunParam.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/GroupedGridView.h"
#include "admin/common/views/ListLayout.h"
#include "admin/common/views/MasterDetailView.h"
#include "admin/common/views/PageGuide.h"
#include "admin/common/views/TreeListView.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SoapCtrlSession.h"
#include "tests/support/TestServer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>

namespace {

// The expected row counts derive from this number, but some checks name rows such as 地区10000
// outright, so they must change along with it.
constexpr int kRegions = 10000;

// Just enough of a zip reader for the one sheet of an exported workbook.
QByteArray zipEntry(const QByteArray& zip, const QString& name)
{
    // Zip numbers are little-endian: the bytes 34 12 read as 0x1234. The cast to uchar comes first
    // because char may be signed, and a byte above 0x7F would then fill the upper bits.
    auto u16 = [&zip](qsizetype at) {
        return quint16(uchar(zip[at])) | quint16(uchar(zip[at + 1])) << 8;
    };
    auto u32 = [&](qsizetype at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
    // The directory's end record stands at the back of the archive, so the search runs from there.
    // Without one the data is no zip, and the result is empty.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0)
        return {};
    // The end record holds the number of entries at offset 10 and the start of the central
    // directory at offset 16.
    const int entries = u16(end + 10);
    qsizetype at = u32(end + 16);
    for (int i = 0; i < entries; ++i) {
        // Method and sizes come from the central directory, because a writer that streams may
        // leave the sizes in the local header at zero.
        const int method = u16(at + 10);
        const quint32 packed = u32(at + 20);
        const quint32 size = u32(at + 24);
        const int nameLength = u16(at + 28);
        const int extra = u16(at + 30);
        const int comment = u16(at + 32);
        const quint32 local = u32(at + 42);
        const QString entryName = QString::fromUtf8(zip.mid(at + 46, nameLength));
        // A directory record is 46 fixed bytes followed by name, extra field and comment. The step
        // is taken before the name is compared, so that continue already finds the next record.
        at += 46 + nameLength + extra + comment;
        if (entryName != name)
            continue;
        // The local header has 30 fixed bytes and its own name and extra lengths. The extra field
        // may differ from the one in the directory, so its length is read here again.
        const qsizetype data = local + 30 + u16(local + 26) + u16(local + 28);
        // Method 0 means stored: the bytes are the content itself.
        if (method == 0)
            return zip.mid(data, size);
        QByteArray out(size, Qt::Uninitialized);
        z_stream z{};
        // Zip entries are raw deflate data without a zlib header, which the negative window size
        // tells zlib.
        inflateInit2(&z, -MAX_WBITS);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.constData() + data));
        z.avail_in = packed;
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = size;
        // The buffer has the full unpacked size, so a single call with Z_FINISH can do the whole
        // entry.
        inflate(&z, Z_FINISH);
        inflateEnd(&z);
        return out;
    }
    return {};
}

QString xmlText(QString text)
{
    // The ampersand is replaced last. Done first, a literal "&amp;lt;" would become "&lt;" and
    // then "<" instead of staying "&lt;".
    return text.replace("&lt;", "<")
        .replace("&gt;", ">")
        .replace("&quot;", "\"")
        .replace("&amp;", "&");
}

// The sheet's rows as texts (inline or shared strings), empty cells as "".
QList<QStringList> readXlsx(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray zip = file.readAll();
    const QString sheet = QString::fromUtf8(zipEntry(zip, "xl/worksheets/sheet1.xml"));
    QStringList shared;
    // A workbook without shared strings gives an empty text here, which leaves the list empty;
    // inline cells do not need it.
    const QString strings = QString::fromUtf8(zipEntry(zip, "xl/sharedStrings.xml"));
    // The position of a match in the list is the index by which cells refer to it, so each entry
    // has to add exactly one text.
    static const QRegularExpression si("<si>.*?<t[^>]*>(.*?)</t>.*?</si>");
    for (auto it = si.globalMatch(strings); it.hasNext();)
        shared << xmlText(it.next().captured(1));
    QList<QStringList> rows;
    static const QRegularExpression rowRe("<row [^>]*>(.*?)</row>");
    // Group 1 is the column letters, group 2 the cell's other attributes, group 3 a value and
    // group 4 an inline text.
    static const QRegularExpression cellRe(
        "<c r=\"([A-Z]+)\\d+\"([^>]*)>(?:<v>(.*?)</v>|<is><t[^>]*>(.*?)</t></is>)</c>");
    for (auto r = rowRe.globalMatch(sheet); r.hasNext();) {
        QStringList row;
        for (auto c = cellRe.globalMatch(r.next().captured(1)); c.hasNext();) {
            const auto cell = c.next();
            // The letters count in base 26 with A as 1, so "AB" gives 1 * 26 + 2 = 28.
            int column = 0;
            for (QChar ch : cell.captured(1))
                column = column * 26 + (ch.unicode() - 'A' + 1);
            // Cells may be left out of the sheet. If C follows A, the row holds one text and
            // column is 3, so one empty text goes in first.
            while (row.size() < column - 1)
                row << QString();
            // With t="s" the value is an index into the shared strings; otherwise the inline text
            // is taken.
            row << (cell.captured(2).contains("t=\"s\"") ? shared.value(cell.captured(3).toInt())
                                                         : xmlText(cell.captured(4)));
        }
        rows << row;
    }
    return rows;
}

QList<QStringList> readCsv(const QString& path, bool* bom = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    // Noted before the mark is removed. Left in place, it would become part of the first caption.
    if (bom)
        *bom = bytes.startsWith("\xEF\xBB\xBF");
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QList<QStringList> rows;
    // Lines are split before quotes are read, which relies on fields without line breaks, as the
    // test data has them.
    for (const QString& line : QString::fromUtf8(bytes).split("\r\n", Qt::SkipEmptyParts)) {
        QStringList row;
        QString field;
        bool quoted = false;
        for (int i = 0; i < line.size(); ++i) {
            const QChar ch = line[i];
            // Inside quotes a doubled quote is one character of the text, and the extra step skips
            // its second half.
            if (quoted && ch == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (ch == '"') {
                // A single quote only switches the state, so the comma in "区,7" stays in the field
                // instead of ending it.
                quoted = !quoted;
            } else if (ch == ',' && !quoted) {
                row << field;
                field.clear();
            } else {
                field += ch;
            }
        }
        // The last field has no comma behind it and is added here.
        rows << (row << field);
    }
    return rows;
}

// Ten thousand regions R00001..; every third domestic, levels 1..3, names with a comma now
// and then; the search pages them by 20.
class ListExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings folder and the user must be set before the window opens, because the saved
        // column layout belongs to both.
        TestDataModule().SetAppFolderForTests(settingsFolder.path());
        RunParam.UserId = "U001";
        server = std::make_unique<travo::test::TestServer>();
        // Level is i % 3 + 1, so region 7 gets level 2 and the name 区,7, and is not domestic.
        // Region 9999 divides by 3 and gets level 1 with the domestic flag.
        server->exec("DELETE FROM BAS_REGION;"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                     + std::to_string(kRegions)
                     + ") INSERT INTO BAS_REGION (REGION_ID, REGION_CODE, PARENT_ID, "
                       "REGION_NAME, FULL_NAME, REGION_LEVEL, CHINA_FLAG, LAST_OPERATE) "
                       "SELECT printf('R%05d', i), printf('%05d', i), '-1', "
                       "CASE WHEN i % 7 = 0 THEN '区,' || i ELSE '地区' || i END, '', "
                       "i % 3 + 1, CASE WHEN i % 3 = 0 THEN '1' ELSE '0' END, '1' FROM n");
        session = std::make_unique<SoapCtrlSession>(
            server->signedInUrl(travo::test::TestServer::testOperator()));
        // Comes last, since it runs the query and so needs the session.
        openWindow();
    }
    void TearDown() override
    {
        // The hooks are not tied to a test and may hold references to its local variables, so they
        // are cleared before the next one.
        ListExport::setProgressObserverForTests({});
        ListExport::setFileChooserForTests({});
        // Closing the window comes before the settings folder and the user are cleared, because
        // its column layout is kept under them. The session goes before the server it talks to.
        window.reset();
        session.reset();
        server.reset();
        Data_Module->SetAppFolderForTests({});
        RunParam.UserId.clear();
    }
    // Tests call this again to play a new session of the operator. The object name stays the same,
    // since the saved layout is found by it.
    void openWindow()
    {
        window = std::make_unique<QWidget>();
        window->setObjectName("FrmRegions");
        window->resize(700, 400);
        // The window owns the page, so after window.reset() the pointer is stale until openWindow
        // sets it again. The hidden REGION_ID is column 0, which makes the code 1, the name 2, the
        // level 3 and the domestic flag 4.
        search = new SearchPage(
            {.dataSet = &rows,
             .columns = {GridColumn::text("编号", "REGION_ID").setVisible(false),
                         GridColumn::text("编码", "REGION_CODE"),
                         GridColumn::text("名称", "REGION_NAME"),
                         GridColumn::imageCombo(
                             "级别", "REGION_LEVEL",
                             {{"1", "省", {}}, {"2", "市", {}}, {"3", "县", {}}}),
                         GridColumn::checkBox("国内", "CHINA_FLAG")},
             .statement =
                 [] {
                     // The fixed order lets pages fetched one by one join without gaps or repeats.
                     return QString("SELECT REGION_ID, REGION_CODE, REGION_NAME, REGION_LEVEL, "
                                    "CHINA_FLAG FROM BAS_REGION ORDER BY REGION_CODE");
                 }},
            window.get());
        window->show();
        search->query();
    }
    DataGridView* grid() const { return search->grid(); }
    QHeaderView* header() const { return grid()->horizontalHeader(); }
    // The grid's rows as it shows them, shown columns in their order.
    QList<QStringList> shownRows() const
    {
        QList<QStringList> out;
        const auto* model = grid()->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList row;
            // v is the place on the screen and c the column behind it, so a dragged column is read
            // where the operator sees it.
            for (int v = 0; v < header()->count(); ++v) {
                const int c = header()->logicalIndex(v);
                if (header()->isSectionHidden(c))
                    continue;
                // Only check box columns answer with a check state; they are read as 是 or 否, the
                // words the export writes.
                const QVariant check = model->data(model->index(r, c), Qt::CheckStateRole);
                row << (check.isValid() ? (check.toInt() == Qt::Checked ? "是" : "否")
                                        : model->data(model->index(r, c)).toString());
            }
            out << row;
        }
        return out;
    }
    // Hidden files are listed too, so that a temporary file left behind under a dotted name would
    // show up.
    QStringList folderFiles() const
    {
        return QDir(exportFolder.path()).entryList(QDir::Files | QDir::Hidden);
    }

    // Both folders are declared first and so removed last, after the members that may still use
    // them.
    QTemporaryDir settingsFolder;
    QTemporaryDir exportFolder;
    std::unique_ptr<travo::test::TestServer> server;
    std::unique_ptr<SoapCtrlSession> session;
    std::unique_ptr<QWidget> window;
    ClientDataSet rows;
    SearchPage* search = nullptr;
};

TEST_F(ListExportTest, PagedListExportsEveryRowWithTheTextsTheGridShows)
{
    // Place 0 belongs to the hidden REGION_ID, so 1 is the first place the operator sees.
    header()->moveSection(header()->visualIndex(3), 1); // 级别 first, as an operator drags it
    // The window holds a single page, so the other rows in the file must have come from the
    // server.
    ASSERT_EQ(rows.recordCount(), search->pager()->PageSize());
    const QList<QStringList> firstPage = shownRows();
    const QStringList captions{"级别", "编码", "名称", "国内"};

    for (const char* name : {"regions.csv", "regions.xlsx"}) {
        SCOPED_TRACE(name);
        const QString path = exportFolder.filePath(name);
        bool dialogShown = false;
        ListExport::setProgressObserverForTests(
            [&](QProgressDialog* dialog, int) { dialogShown = dialog->isVisible(); });
        const ListExport::Outcome out = ListExport::exportView(grid(), path, window.get());
        ASSERT_EQ(out.result, ListExport::Result::Written) << out.error.toStdString();
        EXPECT_EQ(out.rows, kRegions);
        EXPECT_TRUE(dialogShown);
        EXPECT_TRUE(QFileInfo(path).permissions() & QFileDevice::ReadOther)
            << "not left private as the temporary file was";

        bool bom = false;
        const QList<QStringList> file =
            QString(name).endsWith(".csv") ? readCsv(path, &bom) : readXlsx(path);
        if (QString(name).endsWith(".csv")) {
            EXPECT_TRUE(bom);
        }
        // The captions take index 0, so file[n] is region n in the checks below.
        ASSERT_EQ(file.size(), kRegions + 1);
        EXPECT_EQ(file[0], captions);
        EXPECT_EQ(file.mid(1, firstPage.size()), firstPage);
        EXPECT_EQ(file[7], (QStringList{"市", "00007", "区,7", "否"}));
        EXPECT_EQ(file[kRegions], (QStringList{"市", "10000", "地区10000", "否"}));
        EXPECT_EQ(file[9999], (QStringList{"省", "09999", "地区9999", "是"}));
    }
    // Nothing but the two exports may remain, no temporary file either.
    EXPECT_EQ(folderFiles(), (QStringList{"regions.csv", "regions.xlsx"}));
    EXPECT_EQ(rows.recordCount(), firstPage.size()) << "the window's page stays as it was";
}

// Texts a spreadsheet would run as formulas open as the texts the list showed; numbers stay.
TEST_F(ListExportTest, CsvCellsThatLookLikeFormulasAreWrittenInert)
{
    const QStringList names{"=1+2", "+86 10", "-3.5", "@SUM(A1)", "-x", "地区=1"};
    for (int i = 0; i < names.size(); ++i)
        server->exec(QString("UPDATE BAS_REGION SET REGION_NAME = '%1' WHERE REGION_CODE = '%2'")
                         .arg(names[i], QString("%1").arg(i + 1, 5, 10, QChar('0')))
                         .toStdString());
    search->query();
    const QString csv = exportFolder.filePath("formulas.csv");
    const QString xlsx = exportFolder.filePath("formulas.xlsx");
    for (const QString& path : {csv, xlsx})
        ASSERT_EQ(ListExport::exportView(grid(), path, window.get()).result,
                  ListExport::Result::Written);
    const QStringList inert{"'=1+2", "'+86 10", "-3.5", "'@SUM(A1)", "'-x", "地区=1"};
    const QList<QStringList> csvRows = readCsv(csv);
    const QList<QStringList> xlsxRows = readXlsx(xlsx);
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(csvRows[i + 1][1], inert[i]);
        EXPECT_EQ(xlsxRows[i + 1][1], names[i]) << "a workbook's text cells are text already";
    }
}

TEST_F(ListExportTest, CancelledOrFailedExportLeavesNoHalfFileAndKeepsAnOlderOne)
{
    // This file is also a target in the loop below; a cancelled export must leave its content
    // alone.
    const QString older = exportFolder.filePath("older.csv");
    {
        QFile file(older);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("before");
    }
    for (const char* name : {"cancelled.xlsx", "cancelled.csv", "older.csv"}) {
        SCOPED_TRACE(name);
        // Cancels at 1000 of 10,000 rows, when the export is well under way.
        ListExport::setProgressObserverForTests([](QProgressDialog* dialog, int done) {
            if (done >= 1000)
                dialog->cancel();
        });
        const ListExport::Outcome out =
            ListExport::exportView(grid(), exportFolder.filePath(name), window.get());
        EXPECT_EQ(out.result, ListExport::Result::Cancelled);
    }
    EXPECT_EQ(folderFiles(), QStringList{"older.csv"});
    QFile kept(older);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "before");

    ListExport::setProgressObserverForTests({});
    // The session keeps the address of a server that no longer answers, so fetching a page raises
    // an error. The export has to report it as Failed with a text.
    server.reset(); // the server goes away while the pages are fetched
    const ListExport::Outcome failed =
        ListExport::exportView(grid(), exportFolder.filePath("down.xlsx"), window.get());
    EXPECT_EQ(failed.result, ListExport::Result::Failed);
    EXPECT_FALSE(failed.error.isEmpty());
    EXPECT_EQ(folderFiles(), QStringList{"older.csv"});

    // The ending of the name picks the format, and .txt is neither of the two used above.
    const ListExport::Outcome badName =
        ListExport::exportView(grid(), exportFolder.filePath("list.txt"), window.get());
    EXPECT_EQ(badName.result, ListExport::Result::Failed);
    EXPECT_EQ(folderFiles(), QStringList{"older.csv"});
}

TEST_F(ListExportTest, PopupMenuGainsTheEntriesWhileOpenAndCtrlEExports)
{
    QMenu menu(window.get());
    // Declared after the menu and so destroyed before it; the other way round the menu, as its
    // parent, would delete an object on the stack.
    QAction own("审核", &menu);
    menu.addAction(&own);
    AttachContextMenu(grid(), &menu);
    // Sent by hand in place of a right click. The export entries join the window's own menu behind
    // a separator.
    emit grid()->customContextMenuRequested(QPoint(5, 5));
    ASSERT_TRUE(menu.isVisible());
    QStringList shown;
    for (QAction* a : menu.actions())
        shown << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(shown, (QStringList{"审核", "-", "导出…", "恢复默认列宽"}));
    // Hiding takes the added entries out again, so they do not pile up with each opening.
    menu.hide();
    EXPECT_EQ(menu.actions(), QList<QAction*>{&own}) << "the window's menu is its own again";

    // A tree without a menu of its window's offers the two entries alone.
    TreeListView tree(window.get());
    tree.show();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), tree.mapToGlobal(QPoint()));
    // Context events of a scroll area arrive at its viewport, so that is where this one is sent.
    QApplication::sendEvent(tree.viewport(), &event);
    auto* listMenu = tree.findChild<QMenu*>("ListMenu");
    ASSERT_NE(listMenu, nullptr);
    EXPECT_EQ(listMenu->actions().size(), 2);
    listMenu->close();

    const QString path = exportFolder.filePath("shortcut.csv");
    // Stands in for the file dialog, which would wait for an operator.
    ListExport::setFileChooserForTests([path] { return path; });
    MessageBoxRecorder boxes;
    // Qt runs a shortcut only in the active window, so the test waits for that before it presses
    // the keys.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    grid()->setFocus();
    QTest::keyClick(grid(), Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains("10000")) << boxes.last().text.toStdString();
    EXPECT_EQ(readCsv(path).size(), kRegions + 1);
}

TEST_F(ListExportTest, TreeExportsCollapsedBranchesToo)
{
    ClientDataSet nodes;
    // Nodes 1, 2 and 3 form one branch, and 4 is a second root. The parent value "-1" marks a
    // root, as setDataSet is told below.
    nodes.loadRows(
        {{"ID", FieldType::String, 10},
         {"PARENT", FieldType::String, 10},
         {"NAME", FieldType::String, 20}},
        {{"1", "-1", "总部"}, {"2", "1", "分部"}, {"3", "2", "门店"}, {"4", "-1", "二部"}});
    TreeListView tree(window.get());
    tree.setDataSet(&nodes, "ID", "PARENT", "-1",
                    {GridColumn::text("名称", "NAME"), GridColumn::text("编号", "ID")});
    tree.collapseAll();
    const QString path = exportFolder.filePath("tree.csv");
    ASSERT_EQ(ListExport::exportView(&tree, path, window.get()).result,
              ListExport::Result::Written);
    // The file goes down each branch before the next root, so 2 and 3 stand between 1 and 4
    // although the tree hides them.
    EXPECT_EQ(readCsv(path),
              (QList<QStringList>{
                  {"名称", "编号"}, {"总部", "1"}, {"分部", "2"}, {"门店", "3"}, {"二部", "4"}}));
}

TEST_F(ListExportTest, OperatorsWidthsAndOrderComeBackPerUserAndResetToTheDeclaredLayout)
{
    const int declaredName = header()->sectionSize(2);
    header()->resizeSection(2, declaredName + 77);
    // Moves the domestic flag, column 4, to the first visible place.
    header()->moveSection(header()->visualIndex(4), 1);
    window.reset(); // the window closes

    openWindow(); // the next session
    EXPECT_EQ(header()->sectionSize(2), declaredName + 77);
    EXPECT_EQ(header()->visualIndex(4), 1);
    search->query(); // a reload lays the columns out again, the operator's way
    EXPECT_EQ(header()->sectionSize(2), declaredName + 77);

    // The user changes while the first operator's window is still open. Closing it must not hand
    // these widths to U002, as the checks below show.
    RunParam.UserId = "U002"; // another operator keeps the declared layout
    window.reset();
    openWindow();
    EXPECT_EQ(header()->sectionSize(2), declaredName);
    EXPECT_EQ(header()->visualIndex(4), 4);

    RunParam.UserId = "U001";
    window.reset();
    openWindow();
    // U001 gets the old widths back after U002's session. This is an ASSERT because the reset
    // below would show nothing if the width were already the declared one.
    ASSERT_EQ(header()->sectionSize(2), declaredName + 77);
    QAction* reset = grid()->findChild<QAction*>("ActResetLayout");
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->text(), "恢复默认列宽");
    reset->trigger();
    EXPECT_EQ(header()->sectionSize(2), declaredName);
    EXPECT_EQ(header()->visualIndex(4), 4);
    // Opened once more to show that the reset lasts and does not merely change the window on the
    // screen.
    window.reset();
    openWindow();
    EXPECT_EQ(header()->sectionSize(2), declaredName);
}

TEST_F(ListExportTest, DamagedSettingsFileGivesTheDeclaredLayout)
{
    const int declaredName = header()->sectionSize(2);
    window.reset();
    // The first text is no settings file at all. The second can be read but holds a width that is
    // no number, a negative one, a huge one and an unknown column. The explicit length is needed
    // because the first byte is zero, which would end a plain string.
    for (const QByteArray& junk :
         {QByteArray("\x00\xff\x13garbage[[[=\n\xfe", 15),
          QByteArray("[FrmRegions]\nGridQueryView\\widths=REGION_NAME:abc,REGION_CODE:-5,"
                     "REGION_NAME:99999\nGridQueryView\\order=NO_SUCH,,\n")}) {
        // Written while no window is open, so no closing window can replace the junk before
        // openWindow reads it.
        QDir().mkpath(QFileInfo(ListLayout::settingsFile()).absolutePath());
        QFile file(ListLayout::settingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(junk);
        file.close();
        openWindow();
        EXPECT_EQ(header()->sectionSize(2), declaredName);
        EXPECT_EQ(header()->visualIndex(2), 2);
        window.reset();
    }
}

// The grouped grid of a paged search: fetched whole, so each value has one group row.
TEST_F(ListExportTest, PagedGroupedListIsFetchedWholeWithOneGroupRowPerValue)
{
    QWidget box;
    box.setObjectName("FrmGroups");
    ClientDataSet grouped;
    auto* view = new GroupedGridView;
    view->setObjectName("GridGroups");
    view->setReadOnly(true);
    view->setDataSet(&grouped, "REGION_LEVEL", "级别",
                     {GridColumn::text("序号", "REGION_ID"),
                      GridColumn::text("编码", "REGION_CODE"),
                      GridColumn::checkBox("国内", "CHINA_FLAG")});
    view->groupModel()->setDisplayText(0, [](int row) { return QString::number(row + 1); });
    auto* page = new SearchPage({.dataSet = &grouped,
                                 .columns = {},
                                 .statement =
                                     [] {
                                         return QString("SELECT REGION_ID, REGION_CODE, "
                                                        "REGION_LEVEL, CHINA_FLAG FROM BAS_REGION "
                                                        "ORDER BY REGION_CODE");
                                     },
                                 .view = view},
                                &box);
    (new QVBoxLayout(&box))->addWidget(page);
    box.show();
    page->query();
    ASSERT_EQ(grouped.recordCount(), page->pager()->PageSize());

    const QString path = exportFolder.filePath("groups.csv");
    const ListExport::Outcome out = ListExport::exportView(view, path, &box);
    ASSERT_EQ(out.result, ListExport::Result::Written) << out.error.toStdString();
    const QList<QStringList> file = readCsv(path);
    ASSERT_EQ(file.size(), 1 + 3 + kRegions);
    EXPECT_EQ(file[0], (QStringList{"序号", "编码", "国内"}));
    EXPECT_EQ(file[1], (QStringList{"级别 : 2", "", ""}));
    EXPECT_EQ(file[2], (QStringList{"1", "00001", "否"}));
    EXPECT_EQ(file[3], (QStringList{"4", "00004", "否"}));
    QStringList groupRows;
    for (const QStringList& row : file)
        if (row.first().startsWith("级别"))
            groupRows << row.first();
    EXPECT_EQ(groupRows, (QStringList{"级别 : 2", "级别 : 3", "级别 : 1"}));
    EXPECT_EQ(file.last(), (QStringList{"9999", "09999", "是"}));
    EXPECT_EQ(grouped.recordCount(), page->pager()->PageSize()) << "the window keeps its page";

    ListExport::setProgressObserverForTests([](QProgressDialog* dialog, int done) {
        if (done >= 1000)
            dialog->cancel();
    });
    EXPECT_EQ(ListExport::exportView(view, exportFolder.filePath("stop.csv"), &box).result,
              ListExport::Result::Cancelled);
    EXPECT_EQ(folderFiles(), QStringList{"groups.csv"});
}

// Top regions paged by 20 with their one sub-region each, as the drug-store window shows
// organisations with their drug stores.
class ChainExportTest : public ListExportTest {
protected:
    void SetUp() override
    {
        ListExportTest::SetUp();
        server->exec("UPDATE BAS_REGION SET PARENT_ID = printf('R%05d', "
                     "CAST(substr(REGION_ID, 2) AS INTEGER) - 1) WHERE REGION_LEVEL = 2");
        chainWindow.setObjectName("FrmChain");
        chainWindow.resize(600, 400);
        chain = new MasterDetailView(&chainWindow);
        chain->setObjectName("GridChain");
        chain->setLevels(
            {{&tops,
              {GridColumn::text("名称", "REGION_NAME"), GridColumn::text("编号", "REGION_ID")},
              {},
              {}},
             {&subs,
              {GridColumn::text("下级", "SUB_NAME"), GridColumn::text("下级编号", "SUB_ID")},
              "REGION_ID",
              "PARENT_ID"}});
        chain->setColumnWidth(0, 150);
        (new QVBoxLayout(&chainWindow))->addWidget(chain);
        SoapCtrl->SQLQuery("SELECT REGION_ID, REGION_NAME FROM BAS_REGION WHERE REGION_LEVEL = 1 "
                           "ORDER BY REGION_CODE",
                           1, 20, &tops, 2);
        SoapCtrl->SQLQuery(subSql(tops), 0, 0, &subs, 2);
        chainWindow.show();
    }
    void TearDown() override
    {
        delete chain;
        ListExportTest::TearDown();
    }
    static QString subSql(const ClientDataSet& masters)
    {
        QStringList keys;
        for (int r = 0; r < masters.recordCount(); ++r)
            keys << QuotedStr(masters.valueAt(r, masters.fieldIndex("REGION_ID")).toString());
        return "SELECT REGION_ID AS SUB_ID, PARENT_ID, REGION_NAME AS SUB_NAME FROM BAS_REGION "
               "WHERE PARENT_ID IN ("
               + keys.join(',') + ") ORDER BY REGION_CODE";
    }

    QWidget chainWindow;
    ClientDataSet tops;
    ClientDataSet subs;
    MasterDetailView* chain = nullptr;
};

// One flat table a spreadsheet can filter: each detail row led by its master's cells, no
// caption rows between.
TEST_F(ChainExportTest, PagedChainIsFetchedPageByPageWithItsDetailsOrTheLoadedRowsWithout)
{
    const QString loaded = exportFolder.filePath("loaded.csv");
    ASSERT_EQ(ListExport::exportView(chain, loaded, &chainWindow).result,
              ListExport::Result::Written);
    const QList<QStringList> loadedRows = readCsv(loaded);
    EXPECT_EQ(loadedRows.size(), 1 + 20) << "no statement: the loaded rows";
    EXPECT_EQ(loadedRows.value(1), (QStringList{"地区3", "R00003", "地区4", "R00004"}));

    chain->setLevelStatement(1, &ChainExportTest::subSql);
    const QString path = exportFolder.filePath("chain.xlsx");
    const ListExport::Outcome out = ListExport::exportView(chain, path, &chainWindow);
    ASSERT_EQ(out.result, ListExport::Result::Written) << out.error.toStdString();
    const QList<QStringList> file = readXlsx(path);
    const int topCount = kRegions / 3;
    ASSERT_EQ(file.size(), 1 + topCount);
    EXPECT_EQ(file.mid(0, 3), (QList<QStringList>{{"名称", "编号", "下级", "下级编号"},
                                                  {"地区3", "R00003", "地区4", "R00004"},
                                                  {"地区6", "R00006", "区,7", "R00007"}}));
    EXPECT_EQ(file.last(), (QStringList{"地区9999", "R09999", "地区10000", "R10000"}));
    EXPECT_EQ(tops.recordCount(), 20) << "the window keeps its page";
}

// The master-detail and grouped views keep the operator's widths like the grids do, and
// offer the list's entries in a pop-up menu of their own.
TEST_F(ChainExportTest, MasterDetailAndGroupedViewsKeepWidthsAndOfferTheEntries)
{
    struct Case {
        const char* name;
        std::function<QAbstractItemView*(QWidget*)> open;
    };
    ClientDataSet grouped;
    grouped.loadRows({{"KIND"}, {"NAME"}}, {{"甲", "一"}, {"乙", "二"}, {"甲", "三"}});
    const Case cases[] = {
        {"chain",
         [this](QWidget* w) {
             auto* view = new MasterDetailView(w);
             view->setLevels(
                 {{&tops,
                   {GridColumn::text("名称", "REGION_NAME"), GridColumn::text("编号", "REGION_ID")},
                   {},
                   {}}});
             view->setColumnWidth(0, 150);
             return view;
         }},
        {"grouped",
         [&grouped](QWidget* w) {
             auto* view = new GroupedGridView(w);
             view->setDataSet(&grouped, "KIND", "类别",
                              {GridColumn::text("名称", "NAME"), GridColumn::text("类别", "KIND")});
             return view;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto open = [&c](std::unique_ptr<QWidget>& listWindow) {
            listWindow = std::make_unique<QWidget>();
            listWindow->setObjectName(QString("Frm_") + c.name);
            listWindow->resize(600, 300);
            QAbstractItemView* view = c.open(listWindow.get());
            view->setObjectName("List");
            (new QVBoxLayout(listWindow.get()))->addWidget(view);
            listWindow->show();
            return static_cast<QTreeView*>(view);
        };
        std::unique_ptr<QWidget> listWindow;
        QTreeView* view = open(listWindow);
        const int declared = view->header()->sectionSize(0);
        view->header()->resizeSection(0, declared + 55);
        listWindow.reset();

        view = open(listWindow);
        EXPECT_EQ(view->header()->sectionSize(0), declared + 55);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                view->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(view->viewport(), &event);
        auto* menu = view->findChild<QMenu*>("ListMenu");
        ASSERT_NE(menu, nullptr);
        QStringList entries;
        for (QAction* a : menu->actions())
            entries << a->text();
        EXPECT_EQ(entries, (QStringList{"导出…", "恢复默认列宽"}));
        menu->close();
        view->findChild<QAction*>("ActResetLayout")->trigger();
        EXPECT_EQ(view->header()->sectionSize(0), declared);
        listWindow.reset();
        view = open(listWindow);
        EXPECT_EQ(view->header()->sectionSize(0), declared);
    }
}

TEST(WindowSplitters, PositionsOfAWindowComeBackAndAJunkStateIsIgnored)
{
    QTemporaryDir settingsFolder;
    TestDataModule().SetAppFolderForTests(settingsFolder.path());
    RunParam.UserId = "U001";
    auto open = [](std::function<void(QSplitter*)> act) {
        // The form lives on the stack, so its lifetime is set to belong to the opener and nothing
        // else deletes it.
        TFrmBaseForm form(nullptr, TFrmBaseForm::Lifetime::OwnedByOpener);
        form.setObjectName("FrmSplit");
        form.resize(600, 400);
        auto* splitter = new QSplitter(&form);
        splitter->setObjectName("Splitter1");
        splitter->addWidget(new QWidget);
        splitter->addWidget(new QWidget);
        form.layout()->addWidget(splitter);
        form.show();
        // Lets pending show and layout events run first, so that act sees settled sizes.
        QCoreApplication::processEvents();
        act(splitter);
        form.hide();
    };
    QList<int> declared;
    open([&](QSplitter* s) { declared = s->sizes(); });
    QList<int> moved;
    open([&](QSplitter* s) {
        // The two sizes keep the declared total, so the splitter has no reason to share out a
        // difference.
        s->setSizes({120, declared[0] + declared[1] - 120});
        // Read back rather than assumed, since Qt may adjust the sizes to the minimums of the
        // widgets.
        moved = s->sizes();
        // setSizes does not send this signal itself; only a moved handle does.
        emit s->splitterMoved(120, 1); // as a drag of the handle does
    });
    // If both were equal, the next check would pass without anything having been restored.
    ASSERT_NE(moved, declared);
    open([&](QSplitter* s) { EXPECT_EQ(s->sizes(), moved); });

    // The QSettings object is a temporary that writes its file when it is destroyed at the end of
    // this statement, so the junk is in place for the next opening.
    QSettings(ListLayout::settingsFile(), QSettings::IniFormat)
        .setValue("FrmSplit/splitters/Splitter1", QByteArray("\x01junk"));
    open([&](QSplitter* s) { EXPECT_EQ(s->sizes(), declared); });
    // This test has no fixture to tidy up after it, so it clears the global folder and user
    // itself.
    Data_Module->SetAppFolderForTests({});
    RunParam.UserId.clear();
}

} // namespace
