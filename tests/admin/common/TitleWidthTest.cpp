// Real message boxes are wide enough that a title bar shows their whole title.

#include "admin/common/look/TitleWidth.h"
#include "admin/common/forms/MessageBoxes.h"
#include "tests/support/ModalDriver.h"

#include <QFontMetrics>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

// The title's width in a title bar's bold, larger face, and room for the frame's icon and
// buttons: less than this and window managers elide the title.
int widthTheTitleNeeds(const QMessageBox& box)
{
    QFont titleFont = box.font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    return QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + 120;
}

TEST(TitleWidth, ShortBoxesAreWideEnoughForTheirTitle)
{
    const MessageHandler previous = SetMessageHandler({}); // the real boxes
    const struct {
        const char* text;
        const char* title;
    } boxes[] = {{"保存成功！", "提示"}, {"是", "系统提示"}, {"OK", "错误"}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.title);
        int width = 0;
        int needed = 0;
        EXPECT_TRUE(DriveModal<QMessageBox>(
            [&] { ShowInfoBox(QString::fromUtf8(b.text), QString::fromUtf8(b.title)); },
            [&](QMessageBox* box) {
                EXPECT_EQ(box->windowTitle(), QString::fromUtf8(b.title));
                width = box->width();
                needed = widthTheTitleNeeds(*box);
                box->accept();
            }));
        EXPECT_GE(width, needed);
    }
    SetMessageHandler(previous);
}

} // namespace
