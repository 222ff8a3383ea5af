// Server calls that take long: announced by name on the application after half a second,
// with the busy cursor, while the windows keep painting; quick ones change nothing.

#include "admin/common/server/LongWork.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/server/SoapCtrl.h"
#include "tests/support/ScriptedServer.h"

#include <QApplication>
#include <QCursor>
#include <QDynamicPropertyChangeEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

namespace {

using nlohmann::json;

// The tests send queries and posts through a TSoapCtrl to a scripted server whose answers can be
// delayed, and watch what the application shows meanwhile. LongWork publishes its text as a
// dynamic property of the application; BusyTextLog records each change of it together with the
// cursor, and PaintCounter tells whether events ran during a call. The delay of the answer and the
// threshold together decide whether a call is announced. The threshold is shared state, so the
// fixture's destructor sets it back after each test.
const std::string Select = "VelmoraSelectServlet";
const std::string Business = "VelmoraServlet";

// What the application's busy text went through, with the cursor at each change.
class BusyTextLog : public QObject {
public:
    // A filter on the application sees the events of every object in it, hence the check of the
    // watched object below. QObject removes the filter when the log is destroyed.
    BusyTextLog() { qApp->installEventFilter(this); }
    QStringList texts;
    QList<bool> busyCursor;

protected:
    // Qt sends this event from within setProperty(), so the text and the cursor are read at the
    // very moment of the change, not afterwards.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == qApp && event->type() == QEvent::DynamicPropertyChange
            && static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName()
                   == LongWork::BusyTextProperty) {
            texts << qApp->property(LongWork::BusyTextProperty).toString();
            busyCursor << (QGuiApplication::overrideCursor()
                           && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor);
        }
        // The event is only observed; returning true would keep it from its receiver.
        return false;
    }
};

// Counts its paints, to see the window repaint while a call waits.
class PaintCounter : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

class LongWorkTest : public ::testing::Test {
protected:
    // The window is shown, activated and focused before any call because the announcements quote
    // its title.
    LongWorkTest()
    {
        soap.SetServletURL(server.address(), "VelmoraSelectServlet", "VelmoraServlet",
                           "VelmoraServlet");
        window.setWindowTitle("药库设置");
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(canvas);
        canvas->setMinimumSize(200, 80);
        window.show();
        window.activateWindow();
        edit->setFocus();
        // The first show, focus and paint events run here; left in the queue, they could be
        // counted as paints during a call.
        QCoreApplication::processEvents();
    }
    ~LongWorkTest() override { LongWork::setThresholdForTests(-1); }

    // The answer holds a total of 1 and one row with "x" in column A, which is where the counts of
    // 1 in the tests come from.
    void answerQueriesAfter(int delayMs)
    {
        server.setStanding(Select, {200,
                                    ScriptedServer::queryAnswer(
                                        1, json::array({{{"name", "A"}, {"type", "string"}}}),
                                        json::array({{"x"}}))
                                        .dump(),
                                    delayMs});
    }
    // The canvas's paints while the next call waits.
    int paintsDuring(const std::function<void()>& call)
    {
        // update() only schedules a paint. It is carried out when events are processed, so a rise
        // in the count means that the call itself ran them.
        canvas->update();
        const int before = canvas->paints;
        call();
        return canvas->paints - before;
    }

    ScriptedServer server;
    TSoapCtrl soap;
    QWidget window;
    // The window is the parent and deletes both widgets. They are declared after it because their
    // initializers need it.
    QLineEdit* edit = new QLineEdit(&window);
    PaintCounter* canvas = new PaintCounter(&window);
    BusyTextLog log;
};

TEST_F(LongWorkTest, SlowQueryIsAnnouncedWithItsWindowAndTheWindowPaintsMeanwhile)
{
    // With the announcement due after half a second, 900 ms leaves about 400 ms in which the text
    // stands and the window can paint.
    answerQueriesAfter(900);
    ClientDataSet rows;
    const int painted = paintsDuring([&] { soap.SQLQuery("SELECT A FROM T", 0, 0, &rows, 2); });
    EXPECT_GT(painted, 0) << "the window repaints while the answer is awaited";
    EXPECT_EQ(log.texts, (QStringList{"正在查询“药库设置”…", ""}));
    // The cursor is still the busy one when the text is cleared, so it is put back after the text,
    // as the null check below confirms.
    EXPECT_EQ(log.busyCursor, (QList<bool>{true, true}));
    EXPECT_EQ(rows.recordCount(), 1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor is back";
}

// A second click on the button while its post is awaited starts nothing, then or after.
TEST_F(LongWorkTest, ClicksWhileACallIsAwaitedAreDropped)
{
    LongWork::setThresholdForTests(0);
    // The answer takes 300 ms and the timer below fires after 100 ms, so the second click and the
    // key arrive in the middle of the wait.
    server.setStanding(Business, {200, R"({"results":[[["RESULT_CODE","1"]]]})", 300});
    auto* save = new QPushButton(QStringLiteral("保存"), &window);
    window.layout()->addWidget(save);
    // A widget added to a visible window is shown and laid out by queued events; the button needs
    // them before it can be clicked.
    QCoreApplication::processEvents();
    int posts = 0;
    QObject::connect(save, &QPushButton::clicked, &window, [&] {
        ++posts;
        TSoapParamsList send;
        TSoapParamsList result;
        soap.PostDataList("Stock", "save", &send, &result);
    });
    QTimer::singleShot(100, &window, [&] {
        QTest::mouseClick(save, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_X);
    });
    // The handler runs inside this click, so it returns only once the post has been answered.
    QTest::mouseClick(save, Qt::LeftButton);
    // Input that was held back instead of dropped would be delivered here and raise posts to 2.
    QCoreApplication::processEvents();
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(edit->text(), QString()) << "typing during the wait is dropped too";
}

TEST_F(LongWorkTest, QuickCallChangesNothingOnScreen)
{
    answerQueriesAfter(0);
    ClientDataSet rows;
    const int painted = paintsDuring([&] { soap.SQLQuery("SELECT A FROM T", 0, 0, &rows, 2); });
    EXPECT_EQ(painted, 0) << "no events run inside a quick call";
    EXPECT_TRUE(log.texts.isEmpty());
    EXPECT_EQ(rows.recordCount(), 1);
}

// With the announcement at once: posts, named work, a failure and a call inside a call.
TEST_F(LongWorkTest, PostsNamedWorkFailuresAndNestedCallsKeepTheirTexts)
{
    LongWork::setThresholdForTests(0);
    server.enqueueJson(Business, {{"results", json::array()}});
    TSoapParamsList send;
    TSoapParamsList result;
    soap.PostDataList("Stock", "save", &send, &result);
    EXPECT_EQ(log.texts, (QStringList{"正在提交“药库设置”…", ""}));

    log.texts.clear();
    answerQueriesAfter(0);
    {
        // The name holds for this block only; the failing query further down is announced with the
        // window's title again.
        const LongWork::Naming naming("正在导出“stores.xlsx”…");
        soap.SQLQuery("SELECT A FROM T", 1, 20, nullptr, 2);
    }
    EXPECT_EQ(log.texts, (QStringList{"正在导出“stores.xlsx”…", ""}));

    log.texts.clear();
    // The failure leaves by an exception, and the text and cursor must be restored on that path as
    // well.
    server.setStanding(Select, {500, R"({"error":"boom"})", 0});
    EXPECT_THROW(soap.SQLQuery("SELECT A FROM T", 0, 0, nullptr, 2), ServerError);
    EXPECT_EQ(log.texts, (QStringList{"正在查询“药库设置”…", ""}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // A timer that fires while a query waits runs its own query after it, then the first
    // one's text comes back.
    log.texts.clear();
    answerQueriesAfter(300);
    // Empty means that the timer's query never finished, which a plain 0 could not tell from a
    // result.
    std::optional<int> inner;
    QTimer::singleShot(50, &window, [&] {
        const LongWork::Naming naming("正在刷新…");
        inner = soap.SQLQuery("SELECT A FROM T", 0, 0, nullptr, 2);
    });
    EXPECT_EQ(soap.SQLQuery("SELECT A FROM T", 0, 0, nullptr, 2), 1);
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ(*inner, 1);
    // The inner call puts back the text it found instead of an empty one, so the empty text
    // appears once, when the outer call ends.
    EXPECT_EQ(log.texts,
              (QStringList{"正在查询“药库设置”…", "正在刷新…", "正在查询“药库设置”…", ""}));
}

} // namespace
