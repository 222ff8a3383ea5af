// The host against the real library: load, LibInit, the form list, windows docked in tabs.

#include "host/HostWindow.h"
#include "host/AdminLibrary.h"
#include "host/FormInfoList.h"
#include "host/RunParamsXml.h"

#include <QApplication>
#include <QCloseEvent>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Full form names, as openForm expects them. They are the first and last of the nine listed forms,
// which is why the tests below reach them at rows 0 and 8.
const QString groupManagement = QStringLiteral("营运管理－集团管理");
const QString announcements = QStringLiteral("营运管理－公告管理");

// Gives each test a freshly loaded library and a shown window. Order matters: the library is
// initialised before its form list is read for the window, and it is unloaded only after the
// window is gone.
class HostWithLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here ends SetUp, and gtest then skips the test body but still runs
        // TearDown, where resetting the empty window pointer does nothing.
        ASSERT_TRUE(library.load(AdminLibrary::defaultPath()))
            << library.errorString().toStdString();
        library.init(qApp, QGuiApplication::primaryScreen(), "http://127.0.0.1:1",
                     encodeRunParams(demoOperator()));
        window = std::make_unique<HostWindow>(library);
        window->setForms(parseFormInfo(library.formInfo()));
        window->show();
    }

    void TearDown() override
    {
        // The window goes first because widgets docked in it run code from the library, which must
        // still be loaded while they are destroyed.
        window.reset();
        library.unload();
    }

    // Lets deleteLater run.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Declared before the window, so it is destroyed after it.
    AdminLibrary library;
    std::unique_ptr<HostWindow> window;
};

} // namespace

TEST(AdminLibrary, ReportsAFileThatCannotBeLoaded)
{
    AdminLibrary library;
    EXPECT_FALSE(library.load("/nonexistent/libTravoLibAdmin.so"));
    EXPECT_FALSE(library.isLoaded());
    EXPECT_TRUE(library.errorString().contains("/nonexistent/libTravoLibAdmin.so"));
    // After a failed load the object can still be asked for forms: it answers with null and an
    // empty list.
    EXPECT_EQ(library.openForm(groupManagement), nullptr);
    EXPECT_TRUE(library.formInfo().isEmpty());
}

TEST_F(HostWithLibrary, FormListFillsTheMenuAndTheStartPage)
{
    const QList<FormInfoEntry> forms = parseFormInfo(library.formInfo());
    // Fatal, because first() and last() below need a non-empty list and other tests use row 8 as
    // the last row.
    ASSERT_EQ(forms.size(), 9);
    EXPECT_EQ(forms.first().formCode, "ADMIN01");
    EXPECT_EQ(forms.last().formName, announcements);

    QStringList menuTexts;
    for (QAction* action : window->formsMenu()->actions())
        menuTexts << action->text();
    QStringList listTexts;
    for (int row = 0; row < window->startList()->count(); ++row)
        listTexts << window->startList()->item(row)->text();
    QStringList names;
    for (const FormInfoEntry& form : forms)
        names << form.formName;
    // QStringList equality compares order as well as content, so menu and start page must both
    // follow the library's order.
    EXPECT_EQ(menuTexts, names);
    EXPECT_EQ(listTexts, names);
}

TEST_F(HostWithLibrary, MenuAndStartPageOpenWindowsIntoTabs)
{
    QTabWidget* tabs = window->tabs();
    window->formsMenu()->actions().at(0)->trigger();
    // Tab 0 is the start page, so the first opened form makes the count 2 and sits at index 1.
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), groupManagement);

    QListWidget* list = window->startList();
    // Setting the row only selects it; the Return key is what opens the form.
    list->setCurrentRow(8);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(2), announcements);
    EXPECT_EQ(tabs->currentIndex(), 2);
    QWidget* form = tabs->currentWidget();
    // A widget counts as visible only when its ancestors are too, so this also shows that the
    // form's tab is really the one on display.
    EXPECT_TRUE(form->isVisible());
}

namespace {

// Chooses the forms menu's entry at `row` as the operator does: the menu open, Return.
void chooseFromFormsMenu(QMenu* menu, int row)
{
    // popup() returns at once, unlike exec(), so the key can be sent while the menu is open.
    menu->popup(QPoint(0, 0));
    menu->setActiveAction(menu->actions().at(row));
    QTest::keyClick(menu, Qt::Key_Return);
}

// The key is delivered straight to the list, so this also works while another tab covers the start
// page.
void chooseFromStartPage(QListWidget* list, int row)
{
    list->setCurrentRow(row);
    QTest::keyClick(list, Qt::Key_Return);
}

} // namespace

TEST_F(HostWithLibrary, ChoosingAnOpenWindowAgainBringsItsTabForward)
{
    QTabWidget* tabs = window->tabs();
    chooseFromStartPage(window->startList(), 0);
    ASSERT_EQ(tabs->count(), 2);
    // QPointer turns null when the widget is destroyed, which lets the test tell a deleted form
    // from a hidden one.
    QPointer<QWidget> groups = tabs->widget(1);
    chooseFromStartPage(window->startList(), 8);
    ASSERT_EQ(tabs->count(), 3);
    QPointer<QWidget> notices = tabs->widget(2);

    chooseFromFormsMenu(window->formsMenu(), 0);
    EXPECT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->currentWidget(), groups.data());
    chooseFromStartPage(window->startList(), 8);
    EXPECT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->currentWidget(), notices.data());
    EXPECT_EQ(window->openForm(groupManagement), groups.data());

    // Once closed, choosing it opens it afresh.
    ASSERT_TRUE(groups->close());
    // No event loop runs in the test, so the closed form's deferred deletion stays pending until
    // it is sent here.
    settle();
    ASSERT_TRUE(groups.isNull());
    chooseFromFormsMenu(window->formsMenu(), 0);
    // Start page, announcements and the new form make three again. The new tab is looked up
    // through currentIndex, not at a fixed position.
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), groupManagement);
}

TEST_F(HostWithLibrary, TabClosesWhenTheWindowClosesItself)
{
    QTabWidget* tabs = window->tabs();
    QPointer<QWidget> first = window->openForm(groupManagement);
    QPointer<QWidget> second = window->openForm(announcements);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(tabs->count(), 3);

    EXPECT_TRUE(first->close());
    settle();
    EXPECT_TRUE(first.isNull());
    ASSERT_EQ(tabs->count(), 2);
    // With the first form gone, the second moves from index 2 to index 1.
    EXPECT_EQ(tabs->widget(1), second.data());

    // The tab's own close button asks the window to close.
    emit tabs->tabCloseRequested(1);
    settle();
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(tabs->count(), 1);
    emit tabs->tabCloseRequested(0);
    EXPECT_EQ(tabs->count(), 1) << "the start page stays";
}

// A window that stays open when asked (unsaved changes kept) keeps the workbench open.
TEST_F(HostWithLibrary, ExitAsksEveryWindowAndAWindowThatStaysKeepsTheWorkbenchOpen)
{
    // A window that refuses to close while keep is true, as a form with unsaved changes would.
    class Keeping : public QWidget {
    public:
        bool keep = true;

    protected:
        // An event left unaccepted makes QWidget::close() return false, and WA_DeleteOnClose then
        // has no effect.
        void closeEvent(QCloseEvent* event) override { event->setAccepted(!keep); }
    };
    QPointer<QWidget> docked = window->openForm(announcements);
    auto* keeping = new Keeping;
    keeping->setAttribute(Qt::WA_DeleteOnClose);
    window->tabs()->addTab(keeping, QStringLiteral("价格"));
    // Starts from the start page, so the check on currentWidget proves that the refused exit
    // itself switched tabs.
    window->tabs()->setCurrentIndex(0);

    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->tabs()->currentWidget(), keeping) << "the window that stays is shown";
    EXPECT_TRUE(docked) << "windows before it are not asked";

    keeping->keep = false;
    EXPECT_TRUE(window->close());
    settle();
    EXPECT_TRUE(docked.isNull());
}

TEST_F(HostWithLibrary, UnknownNameOpensNothingAndSaysSo)
{
    // ADMIN01 is the code of an existing form, not its name, so this shows that forms are looked
    // up by name alone.
    EXPECT_EQ(window->openForm("ADMIN01"), nullptr);
    EXPECT_EQ(window->tabs()->count(), 1);
    auto* messages = window->findChild<QPlainTextEdit*>("edMessages");
    ASSERT_NE(messages, nullptr);
    EXPECT_TRUE(messages->toPlainText().contains("ADMIN01"));
}

TEST_F(HostWithLibrary, UnloadDeletesTheLibrarysWindowsFirst)
{
    QPointer<QWidget> docked = window->openForm(groupManagement);
    // Opened on the library directly, so it is in no tab and survives the window. Only unload() is
    // left to delete it.
    QPointer<QWidget> loose = library.openForm(announcements);
    ASSERT_TRUE(docked && loose);
    window.reset();
    EXPECT_TRUE(docked.isNull());
    // TearDown calls unload() again after this, so a second call must be harmless.
    library.unload();
    EXPECT_TRUE(loose.isNull());
    EXPECT_FALSE(library.isLoaded());
}

// The library names long server work on the application; the frame's status bar shows it
// until it ends.
TEST_F(HostWithLibrary, StatusBarShowsTheLibrarysLongWorkUntilItEnds)
{
    EXPECT_EQ(window->statusBar()->currentMessage(), "就绪");
    // Setting a dynamic property sends the application its change event synchronously, so the
    // message can be checked on the next line.
    qApp->setProperty("travoBusyText", QStringLiteral("正在查询“营运管理－公告管理”…"));
    EXPECT_EQ(window->statusBar()->currentMessage(), "正在查询“营运管理－公告管理”…");
    qApp->setProperty("travoBusyText", QString());
    EXPECT_EQ(window->statusBar()->currentMessage(), "就绪");
    // Every dynamic property raises the same kind of event, so the frame has to check the
    // property's name before touching the status bar.
    qApp->setProperty("someOtherProperty", QStringLiteral("x"));
    EXPECT_EQ(window->statusBar()->currentMessage(), "就绪");
}
