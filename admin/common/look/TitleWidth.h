#pragma once
// Header only: the host's own error box uses it too, and the host does not link the kit.

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

// A box as narrow as "保存成功！" leaves a window manager too little title bar for "提示"
// beside its icon and buttons, and the title is elided to "…". The box is made at least as
// wide as its title, in the larger bold face title bars use, plus room for that frame.
inline void FitBoxToTitle(QMessageBox& box)
{
    constexpr int FrameRoom = 160; // window icon, three buttons and margins
    QFont titleFont = box.font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + FrameRoom;
    // QMessageBox fixes its own size from its layout: a spacer in the layout is what it keeps.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    else
        box.setMinimumWidth(width);
}
