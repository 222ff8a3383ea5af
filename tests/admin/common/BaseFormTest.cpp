// The base window: caption in the title bar, closing by a click, lifetime.

#include "admin/common/forms/BaseForm.h"
#include "admin/common/forms/SkinTitle.h"
#include "admin/common/server/ServerError.h"
#include "tests/support/MessageBoxRecorder.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The caption is set in the constructor, before the title bar has ever been displayed.
class CaptionedWindow : public TFrmBaseForm {
public:
    CaptionedWindow() { setFormCaption(QStringLiteral("营运管理－集团管理")); }
};

TEST(BaseForm, ShowsItsCaptionInTheTitleBarFromTheFirstDisplay)
{
    // Made with new and never deleted here: a window of the default lifetime frees itself when
    // closed.
    auto* window = new CaptionedWindow;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->FormTitle->Caption(), "营运管理－集团管理");
    // One call to setFormCaption() feeds both the title bar and the window title.
    EXPECT_EQ(window->windowTitle(), "营运管理－集团管理");
    EXPECT_EQ(window->FormTitle->height(), 25);
    EXPECT_EQ(window->FormTitle->geometry().top(), 0);
    EXPECT_EQ(window->FormTitle->Hint(), "关闭");
    EXPECT_EQ(window->size(), QSize(622, 400));
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(window->font().pixelSize(), 12);
    EXPECT_EQ(window->FormParam(), "");

    // A caption set the Qt way follows too.
    window->setWindowTitle(QStringLiteral("新标题"));
    EXPECT_EQ(window->FormTitle->Caption(), "新标题");
    window->close();
}

TEST(BaseForm, ClickOnTheTitleBarOrItsButtonClosesAndFreesTheWindow)
{
    for (bool onButton : {false, true}) {
        // QPointer turns null when the window is destroyed, which makes the freeing visible to the
        // test.
        QPointer<TFrmBaseForm> window = new CaptionedWindow;
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        if (onButton)
            QTest::mouseClick(window->FormTitle->closeButton(), Qt::LeftButton);
        else
            QTest::mouseClick(window->FormTitle, Qt::LeftButton, {}, QPoint(40, 12));
        // The window may be gone already, so the pointer is tested before isVisible().
        EXPECT_FALSE(window && window->isVisible()) << "onButton=" << onButton;
        QTest::qWait(0);
        // Deferred deletes are not delivered by ordinary event processing outside a running event
        // loop, so they are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull()) << "onButton=" << onButton;
    }
}

TEST(BaseForm, AnOpenerOwnedWindowOnlyHides)
{
    // This one lives on the stack, so it must not delete itself; closing may only hide it.
    TFrmBaseForm dialog(nullptr, TFrmBaseForm::Lifetime::OwnedByOpener);
    dialog.SetFormParam(QStringLiteral("02"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(dialog.FormTitle, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog.isVisible());
    // The opener can still read the parameter after the window has closed.
    EXPECT_EQ(dialog.FormParam(), "02");
}

TEST(BaseForm, ADragThatLeavesTheTitleBarDoesNotClose)
{
    CaptionedWindow window;
    // The window is on the stack, so even an unexpected close must not free it.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicks(window.FormTitle, &TSkinTitle::clicked);
    QTest::mousePress(window.FormTitle, Qt::LeftButton, {}, QPoint(40, 12));
    // The press at y = 12 is inside the 25 pixel bar and the release at y = 200 is far below it.
    // Only a release inside would make it a click.
    QTest::mouseRelease(window.FormTitle, Qt::LeftButton, {}, QPoint(40, 200));
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_TRUE(window.isVisible());
}

} // namespace

// Windows get the dialogs' hook: FormShow on each show by the program, a failure reported.
TEST(BaseForm, FormShowRunsGuardedEachTimeTheProgramShowsTheWindow)
{
    class CountingForm : public TFrmBaseForm {
    public:
        CountingForm() : TFrmBaseForm(nullptr, Lifetime::OwnedByOpener) { }
        int shown = 0;

    protected:
        void FormShow() override
        {
            // The first show succeeds and the second throws, so one form shows both the plain and
            // the guarded run. The counter rises before the throw and therefore reaches 2.
            if (++shown == 2)
                throw ServerError(QStringLiteral("无法连接服务器"));
        }
    };
    MessageBoxRecorder boxes;
    CountingForm form;
    EXPECT_EQ(form.shown, 0);
    form.show();
    EXPECT_EQ(form.shown, 1);
    form.hide();
    form.show();
    EXPECT_EQ(form.shown, 2);
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("无法连接服务器"));
}
