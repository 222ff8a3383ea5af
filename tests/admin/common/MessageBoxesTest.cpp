// Message boxes through the replaceable handler, the real boxes, and unhandled errors.

#include "admin/common/forms/MessageBoxes.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/server/ServerError.h"
#include "admin/common/views/PageGuide.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/ModalDriver.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(MessageBoxes, RecorderSeesEveryBoxAndAnswersQuestions)
{
    // The answers are used up in order and by questions only: the three plain boxes take none, so
    // the first question gets true and the second false.
    MessageBoxRecorder boxes({true, false});
    ShowInfoBox("保存成功！", "提示");
    ShowWarningBox("请选择集团", "警告");
    ShowErrorBox("删除失败", "错误");
    EXPECT_TRUE(AskYesNo("是否删除？", false, "提示"));
    EXPECT_FALSE(AskYesNo("是否退出？", true, "系统提示"));

    // Stops the test here if a box is missing, since the checks below index into the list.
    ASSERT_EQ(boxes.count(), 5);
    const MessageKind kinds[] = {MessageKind::Info, MessageKind::Warning, MessageKind::Error,
                                 MessageKind::Question, MessageKind::Question};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(boxes.boxes()[i].kind, kinds[i]) << i;
    EXPECT_EQ(boxes.boxes()[1].text, "请选择集团");
    EXPECT_EQ(boxes.boxes()[1].title, "警告");
    // The recorder keeps which button the caller wanted as default, apart from the answer it gave:
    // here they are No for the second question and Yes for the first.
    EXPECT_FALSE(boxes.boxes()[3].defaultNo);
    EXPECT_TRUE(boxes.boxes()[4].defaultNo);
    EXPECT_EQ(boxes.last().title, "系统提示");
}

TEST(MessageBoxes, RecorderRestoresThePreviousHandler)
{
    // Recorders nest like scopes: the inner one takes over while it lives and its destructor hands
    // the boxes back. A count of 1 in the outer one shows both that it got the later box and that
    // it missed the inner one.
    MessageBoxRecorder outer;
    {
        MessageBoxRecorder inner;
        ShowInfoBox("inner", "提示");
        EXPECT_EQ(inner.count(), 1);
    }
    ShowInfoBox("outer", "提示");
    EXPECT_EQ(outer.count(), 1);
    EXPECT_EQ(outer.last().text, "outer");
}

// One way of answering a real question box. The cases cover the default button on both settings
// and, in the other two, the button that is not the default.
struct RealBoxCase {
    bool defaultNo;
    const char* press; // "default" = Enter on the default button
    bool expected;
};

TEST(MessageBoxes, RealQuestionHasYesAndNoWithTheChosenDefault)
{
    const RealBoxCase cases[] = {{false, "default", true},
                                 {true, "default", false},
                                 {true, "yes", true},
                                 {false, "no", false}};
    for (const RealBoxCase& c : cases) {
        // Starts as the opposite of what is expected, so a box that never delivers its answer
        // fails the check at the end.
        bool answer = !c.expected;
        ModalDriver driver;
        // The first function opens the box and blocks until it closes; the second runs in the
        // meantime with the open box and has to close it.
        driver.run(
            [&] {
                answer = AskYesNo("是否保存？", c.defaultNo, "提示");
                return 0;
            },
            [&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                // A failed ASSERT leaves only this lambda, with the box still open; ending the box
                // is then up to the driver.
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->icon(), QMessageBox::Question);
                EXPECT_EQ(box->windowTitle(), "提示");
                EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
                QAbstractButton* expectedDefault =
                    box->button(c.defaultNo ? QMessageBox::No : QMessageBox::Yes);
                EXPECT_EQ(box->defaultButton(), expectedDefault);
                const std::string press = c.press;
                // Clicking whatever button the box itself names as default stands in for the Enter
                // key, so no key event or window focus is needed.
                if (press == "default")
                    box->defaultButton()->click();
                else
                    box->button(press == "yes" ? QMessageBox::Yes : QMessageBox::No)->click();
            });
        // A box closed by the driver's time limit would also return some answer, so the limit is
        // checked separately.
        EXPECT_FALSE(driver.timedOut());
        EXPECT_EQ(answer, c.expected) << c.defaultNo << " " << c.press;
    }
}

TEST(MessageBoxes, RealInfoErrorAndWarningBoxesHaveTheirIconAndOnlyOk)
{
    // The three functions share one signature, which lets a plain function pointer stand for each
    // of them.
    struct Case {
        void (*show)(const QString&, const QString&);
        QMessageBox::Icon icon;
    };
    const Case cases[] = {{&ShowInfoBox, QMessageBox::Information},
                          {&ShowErrorBox, QMessageBox::Critical},
                          {&ShowWarningBox, QMessageBox::Warning}};
    for (const Case& c : cases) {
        ModalDriver driver;
        driver.run(
            [&] {
                c.show("文字", "标题");
                return 0;
            },
            [&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->icon(), c.icon);
                EXPECT_EQ(box->text(), "文字");
                EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
                // Clicking the only button ends the box, so that the blocked call returns.
                box->button(QMessageBox::Ok)->click();
            });
        EXPECT_FALSE(driver.timedOut());
    }
}

TEST(ErrorReporting, GuardedHandlersReportWhatTheyThrowAndPassSignalArguments)
{
    MessageBoxRecorder boxes;
    int received = 0;
    // The handler stores its arguments before it throws: 3 * 100 + 50 = 350 shows that both
    // arrived and in the right order.
    auto handler = Guarded([&](int page, int size) {
        received = page * 100 + size;
        throw ServerError(QStringLiteral("无法连接服务器 http://x"));
    });
    handler(3, 50);
    EXPECT_EQ(received, 350);
    // An ordinary standard exception is reported with its what() text.
    auto noArgs = Guarded([] { throw std::logic_error("plain"); });
    noArgs(true); // a clicked(bool) signal's argument is dropped
    // An int carries no message, so further down it is only required that some text is shown, not
    // which.
    auto unknown = Guarded([] { throw 42; });
    unknown();

    // One box per throwing call. Getting this far also shows that none of the three exceptions
    // reached the caller.
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.boxes()[0].kind, MessageKind::Error);
    EXPECT_EQ(boxes.boxes()[0].title, "错误");
    EXPECT_EQ(boxes.boxes()[0].text, "无法连接服务器 http://x");
    EXPECT_EQ(boxes.boxes()[1].text, "plain");
    EXPECT_FALSE(boxes.boxes()[2].text.isEmpty());
}

TEST(ErrorReporting, GuardedSlotsKeepExceptionsOutOfTheEventLoop)
{
    MessageBoxRecorder boxes;
    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked, &button,
                     Guarded([] { throw std::runtime_error("保存失败"); }));
    // click() runs the connected slot before it returns, so the box is already recorded on the
    // next line.
    button.click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, "保存失败");

    TPageGuide pager;
    QList<int> received;
    // The same guard on a signal with two arguments: the pager's page and size must reach the
    // handler before it throws.
    QObject::connect(&pager, &TPageGuide::OnChangePage, &pager, Guarded([&](int page, int size) {
        received = {page, size};
        throw ServerError(QStringLiteral("查询失败"));
    }));
    pager.QueryFirstPage();
    // A new pager asks for page 1 with its default size of 20.
    EXPECT_EQ(received, (QList<int>{1, 20}));
    EXPECT_EQ(boxes.last().text, "查询失败");
}

} // namespace
