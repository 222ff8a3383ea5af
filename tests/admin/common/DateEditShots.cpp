// The date box with a typed date and its calendar open, for a look by eye (not a test):
//   xvfb-run -a -s '-screen 0 1280x800x24' dateedit_shots /tmp/shots
#include "admin/common/look/DataModule.h"
#include "admin/common/views/DateEdit.h"
#include "tests/support/ShotSession.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFormLayout>
#include <QTest>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ShotSession shots(argc, argv, "none");
    QWidget form;
    form.setWindowTitle(QStringLiteral("公告管理"));
    auto* layout = new QFormLayout(&form);
    auto* start = new DateEdit(&form);
    auto* end = new DateEdit(&form);
    layout->addRow(QStringLiteral("创建日期"), start);
    layout->addRow(QStringLiteral("至"), end);
    ApplyUniformStyle(&form);
    form.resize(320, 120);
    form.show();
    QApplication::setActiveWindow(&form);
    (void)QTest::qWaitForWindowExposed(&form);
    start->setFocus();
    QTest::keyClicks(start, QStringLiteral("20270105"));
    end->setFocus(); // the typed date is taken
    shots.save(form, QStringLiteral("dateedit-typed"));

    // The calendar of the empty box opens on this month, today marked.
    QTest::mouseClick(end, Qt::LeftButton, {}, QPoint(end->width() - 8, end->height() / 2));
    QWidget* popup = end->calendarWidget()->window();
    if (popup && popup->isVisible())
        shots.save(*popup, QStringLiteral("dateedit-calendar"));
    else
        std::printf("the calendar did not open\n");
    return 0;
}
