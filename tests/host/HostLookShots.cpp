// The workbench's face under the host's own application object (a picture program, not a
// test): a docked window whose cells hold Latin digits beside Chinese, Qt's file dialog, the
// calendar and a short message box, all in the host's locale and translations:
//   xvfb-run -a -s '-screen 0 1280x1024x24' host_look_shots /tmp/shots
#include "admin/common/look/TitleWidth.h"
#include "host/AdminLibrary.h"
#include "host/FormInfoList.h"
#include "host/HostApplication.h"
#include "host/HostWindow.h"
#include "host/RunParamsXml.h"
#include "tests/support/TestServer.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// Takes four pictures in one run. main() creates the host's application object, starts a demo
// server, loads the library and points it at that server, then calls the shoot functions one after
// another. Each shows its own window, waits until it is exposed and passes it to saveWidget, which
// writes the PNG and prints its name and size. The docked window needs the library and the server;
// the other three show Qt's own widgets. The library is unloaded at the end, when the docked
// window is gone.
void saveWidget(QWidget& widget, const QString& file)
{
    widget.grab().save(file);
    std::printf("%s %dx%d\n", qPrintable(file), widget.width(), widget.height());
}

void clickButtonNamed(QWidget* root, const QString& caption)
{
    // The accelerator mark is removed before comparing, and hidden buttons are passed over. A
    // missing button is only reported on stderr, so the picture is still taken.
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->text().remove('&') == caption) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    std::fprintf(stderr, "no button %s\n", qPrintable(caption));
}

void shootGroups(AdminLibrary& library, const QString& folder)
{
    HostWindow window(library);
    window.setForms(parseFormInfo(library.formInfo()));
    window.setGeometry(10, 10, 1100, 640);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    if (QWidget* form = window.openForm(QStringLiteral("营运管理－集团管理"))) {
        clickButtonNamed(form, QStringLiteral("查询"));
        // Gives the window time to repaint with the rows before it is grabbed.
        QTest::qWait(300);
    }
    saveWidget(window, folder + QStringLiteral("/look_cells.png"));
}

void shootFileDialog(const QString& folder)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("导出"));
    QFile file(dir.path() + QStringLiteral("/集团用户.csv"));
    file.open(QIODevice::WriteOnly);
    // Content does not matter here; the bytes give the size column something to show.
    file.write(QByteArray(3000, 'x'));
    file.close();
    QFileDialog dialog(nullptr, QStringLiteral("导出"), dir.path(),
                       QStringLiteral("CSV (*.csv);;Excel 工作簿 (*.xlsx)"));
    // Qt's own dialog is forced, as a native one could not be grabbed as a widget.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.resize(760, 420);
    dialog.show();
    (void)QTest::qWaitForWindowExposed(&dialog);
    QTest::qWait(500); // the file list is read in the background
    saveWidget(dialog, folder + QStringLiteral("/look_file_dialog.png"));
}

void shootCalendar(const QString& folder)
{
    QCalendarWidget calendar;
    calendar.setSelectedDate(QDate(2026, 12, 31));
    calendar.show();
    (void)QTest::qWaitForWindowExposed(&calendar);
    saveWidget(calendar, folder + QStringLiteral("/look_calendar.png"));
}

void shootShortBox(const QString& folder)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("保存成功！"),
                    QMessageBox::Ok);
    // Done before show(), so the box appears at its fitted width.
    FitBoxToTitle(box);
    box.show();
    (void)QTest::qWaitForWindowExposed(&box);
    saveWidget(box, folder + QStringLiteral("/look_short_box.png"));
}

} // namespace

int main(int argc, char** argv)
{
    HostApplication app(argc, argv);
    // A modal or extra error box would get in the way of an unattended run.
    app.setErrorBoxesEnabled(false);
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/shots");
    QDir().mkpath(folder);

    travo::test::TestServer server("demo");
    // Appends digits and Chinese to every union name, so the cells in the first picture mix both
    // scripts. It has to run before the window queries the names.
    server.exec("UPDATE UNI_UNION SET UNION_NAME = UNION_NAME || '2026年第1批'");
    AdminLibrary library;
    if (!library.load(AdminLibrary::defaultPath())) {
        std::fprintf(stderr, "%s\n", qPrintable(library.errorString()));
        return 1;
    }
    // The signed-in address is what lets the library's calls through to the server.
    const std::string address = server.signedInUrl(travo::test::TestServer::testOperator());
    library.init(&app, QGuiApplication::primaryScreen(), QByteArray::fromStdString(address),
                 encodeRunParams(demoOperator()));
    shootGroups(library, folder);
    shootFileDialog(folder);
    shootCalendar(folder);
    shootShortBox(folder);
    library.unload();
    return 0;
}
