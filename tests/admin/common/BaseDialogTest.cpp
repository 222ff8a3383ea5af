#include "admin/common/BaseDialog.h"
#include "admin/common/ServerError.h"
#include "tests/support/MessageBoxRecorder.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

class CountingDialog : public TBaseDialog {
public:
    int shown = 0;
    bool fail = false;

protected:
    void FormShow() override
    {
        ++shown;
        if (fail)
            throw ServerError(QStringLiteral("无法连接服务器"));
    }
};

} // namespace

TEST(BaseDialog, FormShowRunsEachTimeTheProgramShowsTheDialog)
{
    MessageBoxRecorder boxes;
    CountingDialog dialog;
    EXPECT_EQ(dialog.shown, 0) << "not while it is built";
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.shown, 1);
    dialog.hide();
    dialog.show();
    EXPECT_EQ(dialog.shown, 2);
    EXPECT_EQ(boxes.count(), 0);
}

TEST(BaseDialog, AFailingFormShowIsReportedAndTheDialogStillComesUp)
{
    MessageBoxRecorder boxes;
    CountingDialog dialog;
    dialog.fail = true;
    dialog.show();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_EQ(boxes.last().text, QStringLiteral("无法连接服务器"));
}
