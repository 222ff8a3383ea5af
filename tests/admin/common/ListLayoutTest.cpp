// The operator's column layout: kept per operator, window and list, also for windows docked
// in the host's tabs, in the user's data folder.

#include "TestDataModule.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/BaseForm.h"
#include "admin/common/server/RunParam.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/ListLayout.h"
#include "tests/support/NoteLog.h"
#include "tests/support/OperatorInput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The tests open grids in forms docked in one tab widget, resize the second column (index 1,
// UNION_NAME) through its header, close the forms, and open them again to see which width comes
// back. Both the app folder and RunParam.UserId decide which layout is read, so SetUp() sets them
// before a grid exists. Each width is compared with the declared one, read from an untouched grid
// first, so no test depends on an absolute pixel count.
constexpr int NameColumn = 1;

// Two windows whose lists share a name ("GridView", a group-name column each), docked in
// one tab widget as the host docks them.
class ListLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        TestDataModule().SetAppFolderForTests(folder.path());
        RunParam.UserId = "U001";
        rows.createDataSet({{"UNION_CODE", FieldType::String, 12},
                            {"UNION_NAME", FieldType::String, 60},
                            {"REMARK", FieldType::String, 60}});
        // One row is enough, but it has to be there: the reset test right-clicks the cell at row
        // 0, column 0.
        rows.append();
        rows.setValue("UNION_CODE", "0001");
        rows.setValue("UNION_NAME", "华东集团");
        rows.post();
    }
    void TearDown() override
    {
        // The windows go first, while the test's folder and operator are still in force, so
        // nothing a closing window does can land elsewhere. The grids also hold a pointer to rows
        // and must be gone before that member is destroyed.
        closeAll();
        Data_Module->SetAppFolderForTests({});
        RunParam.UserId.clear();
    }

    // Opens the window named `name` in the shared tab widget and returns its list.
    DataGridView* open(const QString& name)
    {
        // closeAll() deletes the tab widget and the QPointer then reads null, so the first open()
        // after it builds a new one.
        if (!tabs) {
            tabs = new QTabWidget;
            tabs->resize(900, 500);
            tabs->show();
        }
        auto* form = new TFrmBaseForm;
        form->setObjectName(name);
        auto* grid = new DataGridView(form);
        // The list name is the same in every window, which leaves the form's object name as the
        // only thing that tells two layouts apart.
        grid->setObjectName("GridView");
        grid->setGeometry(0, 30, 880, 400);
        grid->setDataSet(&rows, {GridColumn::text("集团编码", "UNION_CODE"),
                                 GridColumn::text("集团名称", "UNION_NAME"),
                                 GridColumn::text("备注", "REMARK")});
        tabs->addTab(form, name);
        tabs->setCurrentWidget(form);
        form->show();
        return grid;
    }
    void closeAll()
    {
        // A page leaves the tab widget when it is destroyed, so index 0 is a different form on
        // each pass and the loop ends. If close() did not destroy the form at once, the QPointer
        // is still set and the delete below does it.
        while (tabs && tabs->count() > 0) {
            QPointer<QWidget> form = tabs->widget(0);
            form->close(); // frees itself, and its tab goes
            if (form)
                delete form.data();
        }
        // Deleting null does nothing, so TearDown() may call this again after a test has closed
        // everything itself.
        delete tabs.data();
    }
    static int nameWidth(DataGridView* grid)
    {
        return grid->horizontalHeader()->sectionSize(NameColumn);
    }

    QTemporaryDir folder;
    ClientDataSet rows;
    QPointer<QTabWidget> tabs;
};

// If the declared width were 100, the first list would be kept at 190 and the second at 130.
// Different offsets show a mix-up in either direction.
TEST_F(ListLayoutTest, DockedWindowsKeepTheirOwnWidthsForListsOfTheSameName)
{
    DataGridView* unions = open("FrmUniUnion");
    const int declared = nameWidth(unions);
    unions->horizontalHeader()->resizeSection(NameColumn, declared + 90);
    DataGridView* users = open("FrmUniUser");
    // This window opens after the first list was widened; a layout kept by list name alone would
    // already show declared + 90 here.
    EXPECT_EQ(nameWidth(users), declared);
    users->horizontalHeader()->resizeSection(NameColumn, declared + 30);
    closeAll();

    unions = open("FrmUniUnion");
    EXPECT_EQ(nameWidth(unions), declared + 90);
    users = open("FrmUniUser");
    EXPECT_EQ(nameWidth(users), declared + 30);
    EXPECT_TRUE(QFileInfo(ListLayout::settingsFile()).absolutePath().startsWith(folder.path()));
}

TEST_F(ListLayoutTest, ResetToTheDeclaredWidthsResetsOneListOnly)
{
    DataGridView* unions = open("FrmUniUnion");
    const int declared = nameWidth(unions);
    unions->horizontalHeader()->resizeSection(NameColumn, declared + 90);
    DataGridView* users = open("FrmUniUser");
    users->horizontalHeader()->resizeSection(NameColumn, declared + 30);

    // Opening the second window made its tab the current one, and a tab widget shows only its
    // current page. The first list must be in front again before its cell can be clicked.
    tabs->setCurrentIndex(0);
    ASSERT_TRUE(OperatorInput::chooseFromContextMenu(unions, OperatorInput::cellAt(unions, 0, 0),
                                                     "恢复默认列宽"));
    EXPECT_EQ(nameWidth(unions), declared);
    EXPECT_EQ(nameWidth(users), declared + 30);
    closeAll();

    // Reopening shows that the reset was kept too; had it changed only the header on screen,
    // declared + 90 would come back.
    EXPECT_EQ(nameWidth(open("FrmUniUnion")), declared);
    EXPECT_EQ(nameWidth(open("FrmUniUser")), declared + 30);
}

TEST_F(ListLayoutTest, EachOperatorHasALayoutOfTheirOwn)
{
    // The pairs are ids that a careless file or key name could merge. 2E is the hexadecimal code
    // of the dot, so escaping "a.b" to "a~2Eb" without also escaping the tilde would give both
    // operators one layout.
    const struct {
        const char* first;
        const char* second;
    } operators[] = {{"U001", "U002"}, {"营运", "管理"}, {"a.b", "a~2Eb"}};
    for (const auto& pair : operators) {
        SCOPED_TRACE(pair.first);
        RunParam.UserId = pair.first;
        DataGridView* grid = open("FrmUniUnion");
        const int declared = nameWidth(grid);
        grid->horizontalHeader()->resizeSection(NameColumn, declared + 50);
        closeAll();

        RunParam.UserId = pair.second;
        EXPECT_NE(ListLayout::settingsFile(), QString());
        EXPECT_EQ(nameWidth(open("FrmUniUnion")), declared);
        closeAll();
        // Going back to the first operator shows that the second one's session did not overwrite
        // the kept width.
        RunParam.UserId = pair.first;
        EXPECT_EQ(nameWidth(open("FrmUniUnion")), declared + 50);
        closeAll();
        QFile::remove(ListLayout::settingsFile());
    }
}

TEST_F(ListLayoutTest, AnUnreadableFileIsNotedOnceThenReplacedByTheNextChange)
{
    const int declared = nameWidth(open("FrmUniUnion"));
    closeAll();
    // Opening a QFile for writing does not create missing directories, so the folder is made
    // first.
    QDir().mkpath(QFileInfo(ListLayout::settingsFile()).absolutePath());
    QFile file(ListLayout::settingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[FrmUniUnion\nGridView\\widths=UNION_NAME:300\n"); // a section never closed
    file.close();

    NoteLog log;
    DataGridView* unions = open("FrmUniUnion");
    EXPECT_EQ(nameWidth(unions), declared);
    // A second window reads the same broken file, yet the check below still expects a single note
    // for both.
    EXPECT_EQ(nameWidth(open("FrmUniUser")), declared);
    ASSERT_EQ(log.notes().size(), 1);
    EXPECT_TRUE(log.notes().front().contains("已忽略")) << log.notes().front().toStdString();

    // The operator's next change is kept again.
    unions->horizontalHeader()->resizeSection(NameColumn, declared + 40);
    closeAll();
    EXPECT_EQ(nameWidth(open("FrmUniUnion")), declared + 40);
}

} // namespace
