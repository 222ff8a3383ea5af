// Errors that reach the host: the library's report slot, and exceptions out of handlers.

#include "host/HostApplication.h"
#include "host/AdminLibrary.h"
#include "host/FormInfoList.h"
#include "host/HostWindow.h"
#include "host/RunParamsXml.h"

#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontInfo>
#include <QGlyphRun>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The tests share the one application object of the process, which hostApp() casts without a
// check, so a HostApplication must exist before they run. Some watch its signals with a QSignalSpy
// while errors are raised by name, by throwing handlers or by a refused query; others read real
// widgets for titles, fonts, translations and locale. Tests that open a library window load and
// init the library first and unload it last. Settings changed on shared state, such as error boxes
// and standard paths, are put back for the tests that follow.
HostApplication* hostApp() { return static_cast<HostApplication*>(QCoreApplication::instance()); }

// Throws from event(), where Qt delivers posted events: once a std::exception that carries a
// message, once a bare int. Other events must still go to the base class, which handles queued
// calls and deferred deletion.
class ThrowingObject : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("服务器没有应答");
        // An int has no message to show, so the report for it has to use a fixed text, 发生了未知错误。 in
        // the list expected below.
        if (event->type() == QEvent::User + 1)
            throw 42;
        return QObject::event(event);
    }
};

} // namespace

TEST(HostApplication, LibraryReportsReachTheErrorDisplayByName)
{
    // A spy records only what is emitted after it is made, so it comes before the call.
    QSignalSpy reported(hostApp(), &HostApplication::errorReported);
    // This is how the library calls it: by name, on the application object.
    ASSERT_TRUE(QMetaObject::invokeMethod(hostApp(), "showLibraryError", Qt::DirectConnection,
                                          Q_ARG(QString, QStringLiteral("查询失败"))));
    // With a direct connection the slot has run by the time invokeMethod returns, so the signal is
    // counted without a turn of the event loop.
    ASSERT_EQ(reported.count(), 1);
    EXPECT_EQ(reported.at(0).at(0).toString(), QStringLiteral("查询失败"));
}

TEST(HostApplication, ExceptionsFromHandlersNeverReachTheEventLoop)
{
    QSignalSpy reported(hostApp(), &HostApplication::errorReported);
    ThrowingObject target;
    // The event queue takes ownership of a posted event and deletes it, hence the bare new.
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&target, new QEvent(QEvent::Type(QEvent::User + 1)));
    // The third failure comes out of a timer's functor instead of an event() override, with the
    // target as its context object.
    QTimer::singleShot(0, &target, [] { throw std::logic_error("slot failed"); });
    QCoreApplication::processEvents();
    // The second round lets work run that was queued or came due during the first.
    QCoreApplication::processEvents();

    QStringList messages;
    // All reports are gathered before comparing, so one check covers their number, order and text.
    for (const QList<QVariant>& call : reported)
        messages << call.at(0).toString();
    // The order is that in which the work was queued: the User event, the User + 1 event, then the
    // zero timer.
    EXPECT_EQ(messages, QStringList({QStringLiteral("服务器没有应答"),
                                     QStringLiteral("发生了未知错误。"), "slot failed"}));
}

TEST(HostApplication, ErrorBoxIsTitledAndDoesNotBlock)
{
    // The switch lives on the shared application object. It is turned off again straight after the
    // call, because a failed ASSERT below leaves the test early and would keep boxes on for later
    // tests.
    hostApp()->setErrorBoxesEnabled(true);
    // That this call returns at all shows that it does not block: a box run with exec() would wait
    // here until someone closed it.
    hostApp()->showLibraryError(QStringLiteral("连接被拒绝"));
    hostApp()->setErrorBoxesEnabled(false);

    // The call hands back no box, so it is looked for among the top-level windows; hidden message
    // boxes are passed over.
    QMessageBox* box = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* candidate = qobject_cast<QMessageBox*>(widget);
        if (candidate && candidate->isVisible())
            box = candidate;
    }
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("错误"));
    EXPECT_EQ(box->text(), QStringLiteral("连接被拒绝"));
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    // A box left open would still be visible to a later search like the one above.
    box->close();
}

TEST(HostApplication, QueryErrorOfALibraryWindowReachesTheHost)
{
    AdminLibrary library;
    ASSERT_TRUE(library.load(AdminLibrary::defaultPath())) << library.errorString().toStdString();
    // Nothing listens on port 1: every query is refused.
    library.init(hostApp(), QGuiApplication::primaryScreen(), "http://127.0.0.1:1",
                 encodeRunParams(demoOperator()));
    // The QPointer becomes null when the form is destroyed, which is how the last check sees that
    // unload() took the window with it.
    QPointer<QWidget> form = library.openForm(QStringLiteral("营运管理－集团管理"));
    ASSERT_TRUE(form);
    form->show();

    QPushButton* query = nullptr;
    for (QPushButton* button : form->findChildren<QPushButton*>()) {
        // The caption must match exactly; a button with an accelerator mark in its text would not
        // be found.
        if (button->text() == QStringLiteral("查询"))
            query = button;
    }
    ASSERT_NE(query, nullptr);
    // Made after the form is open, so a report raised while opening it is not counted with the one
    // from the click.
    QSignalSpy reported(hostApp(), &HostApplication::errorReported);
    QTest::mouseClick(query, Qt::LeftButton);
    // Nothing waits between the click and this check: the refused query has to be reported before
    // mouseClick returns, and once, not once per layer it passes through.
    EXPECT_EQ(reported.count(), 1);
    library.unload();
    EXPECT_TRUE(form.isNull());
}

// The platform appends a set display name to every window title that does not end in it,
// which cut "提示" in small boxes; the host's titles are shown exactly as the windows set them.
TEST(HostApplication, TitlesGetNoApplicationSuffix)
{
    // Qt answers with the application name when no display name has been set, so equal names mean
    // that no separate one is in force.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName())
        << "a display name of its own is appended to every title";
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("保存成功！"),
                    QMessageBox::Ok);
    box.show();
    // A widget has a window handle only once its native window is created, which show() brings
    // about.
    ASSERT_NE(box.windowHandle(), nullptr);
    // This reads the title handed down to the window itself, not the widget's own windowTitle
    // property.
    EXPECT_EQ(box.windowHandle()->title(), QStringLiteral("提示"));
    box.close();
}

TEST(HostApplication, StandardButtonsSpeakChinese)
{
    const QString file =
        QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_CN.qm");
    // Without the translation file English buttons are the expected result, so the test is skipped
    // instead of failed.
    if (!QFileInfo::exists(file))
        GTEST_SKIP() << "Qt's Chinese translations are not installed (" << file.toStdString()
                     << "): the host shows English buttons";
    EXPECT_TRUE(hostApp()->qtTranslated());
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("确定删除？"),
                    QMessageBox::Yes | QMessageBox::No);
    // Only the word is looked for, since a translated button text may also hold an accelerator
    // such as (&Y).
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().contains(QStringLiteral("是")))
        << box.button(QMessageBox::Yes)->text().toStdString();
    EXPECT_TRUE(box.button(QMessageBox::No)->text().contains(QStringLiteral("否")))
        << box.button(QMessageBox::No)->text().toStdString();
}

// A dialog whose first query fails while it is being shown: the error box comes up above the
// dialog, where its OK can be reached, not behind the modal dialog.
TEST(HostApplication, AnErrorRaisedWhileADialogOpensIsShownAboveTheDialog)
{
    // Raises its error from inside showEvent, after the base class has handled the event, so the
    // report arrives while exec() is still bringing the dialog up.
    class FailingDialog : public QDialog {
    protected:
        void showEvent(QShowEvent* event) override
        {
            QDialog::showEvent(event);
            QMetaObject::invokeMethod(hostApp(), "showLibraryError", Qt::DirectConnection,
                                      Q_ARG(QString, QStringLiteral("无法连接服务器")));
        }
    };
    hostApp()->setErrorBoxesEnabled(true);
    QWidget mainWindow;
    mainWindow.show();
    mainWindow.activateWindow();
    FailingDialog dialog;
    // The local class has no constructor that takes a parent. setParent replaces the window flags,
    // so Qt::Dialog must be passed or the dialog would become a plain child inside the main
    // window.
    dialog.setParent(&mainWindow, Qt::Dialog);
    QPointer<QMessageBox> shown;
    QWidget* shownOver = nullptr;
    // exec() blocks below, so the look at the box is scheduled beforehand and runs in the dialog's
    // own event loop, 200 ms after the start.
    QTimer::singleShot(200, [&] {
        shown = QApplication::activeModalWidget()->findChild<QMessageBox*>(
            QStringLiteral("LibraryErrorBox"));
        if (shown) {
            // The parent is noted before the box closes, as the box may be gone by the time exec()
            // returns.
            shownOver = shown->parentWidget();
            shown->close();
        }
        // Rejected whether or not a box was found, so that exec() ends.
        dialog.reject();
    });
    dialog.exec();
    hostApp()->setErrorBoxesEnabled(false);
    // If no box was found the pointer is still null and the check fails. The parent matters
    // because a dialog is kept above its parent, and a modal dialog blocks input to windows that
    // are not its children.
    EXPECT_EQ(shownOver, &dialog);
}

// Every widget of a library window draws in the one face of the shared look.
TEST(HostApplication, ALibraryWindowShowsOneFontFace)
{
    AdminLibrary library;
    ASSERT_TRUE(library.load(AdminLibrary::defaultPath())) << library.errorString().toStdString();
    library.init(hostApp(), QGuiApplication::primaryScreen(), "http://127.0.0.1:1",
                 encodeRunParams(demoOperator()));
    QPointer<QWidget> form = library.openForm(QStringLiteral("营运管理－集团管理"));
    ASSERT_TRUE(form);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));

    // QFontInfo tells the family really used after font matching, where QFont would only repeat
    // the name asked for.
    const QString face = QFontInfo(form->font()).family();
    QStringList others;
    // Every widget that differs is listed with class, object name and family, so one failed run
    // names them all.
    for (QWidget* widget : form->findChildren<QWidget*>())
        if (QFontInfo(widget->font()).family() != face)
            others << QStringLiteral("%1 %2: %3")
                          .arg(widget->metaObject()->className(), widget->objectName(),
                               QFontInfo(widget->font()).family());
    EXPECT_TRUE(others.isEmpty()) << face.toStdString() << " and "
                                  << others.join(", ").toStdString();
    library.unload();
}

// Qt picks a face per script: digits and Latin letters beside Chinese must come from the
// same family, or a cell reads in two faces.
TEST(HostApplication, DigitsAndChineseInACellComeFromOneFamily)
{
    AdminLibrary library;
    ASSERT_TRUE(library.load(AdminLibrary::defaultPath())) << library.errorString().toStdString();
    library.init(hostApp(), QGuiApplication::primaryScreen(), "http://127.0.0.1:1",
                 encodeRunParams(demoOperator()));
    QPointer<QWidget> form = library.openForm(QStringLiteral("营运管理－集团管理"));
    ASSERT_TRUE(form);
    // Each sample mixes Chinese with digits or Latin letters, the place where a second family
    // would slip in.
    for (const QString& text : {QStringLiteral("订购价 123.45"), QStringLiteral("华东集团A01"),
                                QStringLiteral("2026-12-31 08:30:00 已发布")}) {
        // The layout yields glyph runs only after a line has been created between beginLayout and
        // endLayout.
        QTextLayout layout(text, form->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        QStringList families;
        // A glyph run uses a single font. For 订购价 123.45, digits taken from another family would
        // give a run of their own and a second entry in the list.
        for (const QGlyphRun& run : layout.glyphRuns())
            if (!families.contains(run.rawFont().familyName()))
                families << run.rawFont().familyName();
        EXPECT_EQ(families.size(), 1)
            << text.toStdString() << ": " << families.join(", ").toStdString();
    }
    // The window belongs to the library's code, so it is deleted while that code is still loaded.
    delete form.data();
    library.unload();
}

TEST(HostApplication, CalendarAndFileDialogSpeakChinese)
{
    EXPECT_EQ(QLocale().language(), QLocale::Chinese);
    // The system locale is checked apart from the default one: QLocale::setDefault changes what
    // QLocale() returns but not QLocale::system().
    EXPECT_EQ(QLocale::system().language(), QLocale::Chinese) << "the file dialog's dates";

    QCalendarWidget calendar;
    calendar.setSelectedDate(QDate(2026, 12, 31));
    calendar.show();
    // The month button has no public accessor, so it is found by the object name Qt gives it.
    auto* month = calendar.findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), QStringLiteral("十二月"));

    QTemporaryDir dir;
    // A subfolder is needed beside the files so that the type column has a folder to name.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("导出")));
    QFile small(dir.filePath(QStringLiteral("small.csv")));
    QFile larger(dir.filePath(QStringLiteral("larger.csv")));
    ASSERT_TRUE(small.open(QIODevice::WriteOnly) && larger.open(QIODevice::WriteOnly));
    small.write(QByteArray(120, 'x'));
    larger.write(QByteArray(5000, 'x'));
    small.close();
    larger.close();
    QFileDialog dialog(nullptr, QStringLiteral("导出"), dir.path());
    // A native dialog would have no Qt child widgets or file model to look into.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    auto* files = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(files, nullptr);
    QSignalSpy loaded(files, &QFileSystemModel::directoryLoaded);
    dialog.show();
    // The folder is read in the background. wait() sees only signals still to come, so the count
    // is checked first in case the signal has already arrived.
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(10000));
    const QModelIndex folder = files->index(dir.path() + QStringLiteral("/导出"));
    ASSERT_TRUE(folder.isValid());
    // The file model's columns are name, size, type and date modified, numbered from 0.
    EXPECT_EQ(files->data(folder.siblingAtColumn(2)).toString(), QStringLiteral("文件夹"));
    const QString modified = files->data(folder.siblingAtColumn(3)).toString();
    // An English month name or AM/PM would show up as Latin letters.
    EXPECT_FALSE(modified.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
        << modified.toStdString();
    EXPECT_EQ(files->headerData(0, Qt::Horizontal).toString(), QStringLiteral("名称"));

    // The sizes as the list shows them (through the dialog's model), in Chinese units.
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(list, nullptr);
    QStringList sizes;
    // Called again and again while waiting, so it starts from an empty list each time. The .csv
    // ending leaves out the folder 导出, and true is returned once both files are listed.
    const auto readSizes = [&] {
        sizes.clear();
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
            const QModelIndex name = list->model()->index(row, 0, list->rootIndex());
            if (name.data().toString().endsWith(QStringLiteral(".csv")))
                sizes << name.data().toString() + '=' + name.siblingAtColumn(1).data().toString();
        }
        // Sorted so that the result does not depend on the order of the rows in the view.
        sizes.sort();
        return sizes.size() == 2;
    };
    // The model lists the files some time after the folder itself has loaded.
    (void)QTest::qWaitFor(readSizes, 10000);
    // 5000 bytes are 5000 / 1024 = 4.88 KB, shown as 4.9; 120 bytes stay below one KB and are
    // shown in 字节.
    EXPECT_EQ(sizes.join('|'), QStringLiteral("larger.csv=4.9 KB|small.csv=120 字节"));
}

// The C library and programs started later keep the operator's own locale settings.
TEST(HostApplication, TheEnvironmentKeepsTheOperatorsLocale)
{
    // If neither variable is set, both calls return an empty array and the check holds.
    EXPECT_EQ(qgetenv("LC_ALL"), qgetenv("TRAVO_TEST_ORIGINAL_LC_ALL"));
}

// A damaged file in the operator's data folder: the window opens with its declared layout and
// the message pane says what was ignored; no box interrupts the work.
TEST(HostApplication, ADamagedLayoutFileIsNotedInTheMessagePane)
{
    // Test mode moves the standard paths away from the user's real data folder, so it must be on
    // before the path is asked for.
    QStandardPaths::setTestModeEnabled(true);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/TravoData")));
    // The file name holds the id of the same operator that init() receives below.
    QFile file(data + QStringLiteral("/TravoData/layout-") + demoOperator().userId
               + QStringLiteral(".ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[TFrmUniUnion\nbroken"); // a section never closed
    file.close();

    AdminLibrary library;
    ASSERT_TRUE(library.load(AdminLibrary::defaultPath())) << library.errorString().toStdString();
    library.init(hostApp(), QGuiApplication::primaryScreen(), "http://127.0.0.1:1",
                 encodeRunParams(demoOperator()));
    {
        // The inner block destroys the window before the library it refers to is unloaded.
        HostWindow window(library);
        window.setForms(parseFormInfo(library.formInfo()));
        window.show();
        // Started just before the form opens, so the first note it holds comes from the opening.
        QSignalSpy noted(hostApp(), &HostApplication::noteReported);
        ASSERT_NE(window.openForm(QStringLiteral("营运管理－集团管理")), nullptr);
        // An ASSERT, because the next line reads the first entry.
        ASSERT_GE(noted.count(), 1);
        const QString note = noted.at(0).at(0).toString();
        EXPECT_TRUE(note.contains(QStringLiteral("已忽略"))) << note.toStdString();
        auto* pane = window.findChild<QPlainTextEdit*>(QStringLiteral("edMessages"));
        ASSERT_NE(pane, nullptr);
        EXPECT_TRUE(pane->toPlainText().contains(note));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    library.unload();
    // Removed so that no later window of this operator meets the damaged layout.
    file.remove();
    QStandardPaths::setTestModeEnabled(false);
}
