/*
 * Prepares the surroundings for picture programs and writes widgets out as PNG files. The
 * constructor brings up the server and signs the library in before it sets the app folder and the
 * translator, so screens are opened only once it has returned.
 */
#include "tests/support/ShotSession.h"

#include "admin/common/look/DataModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTest>
#include <QWidget>

#include <cstdio>

namespace {

QString outputFolder(int argc, char** argv, const QString& defaultFolder)
{
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : defaultFolder;
    QDir().mkpath(folder);
    return folder;
}

} // namespace

ShotSession::ShotSession(int argc, char** argv, const std::string& seed,
                         const QString& defaultFolder)
    : m_folder(outputFolder(argc, argv, defaultFolder)), m_server(seed),
      m_session(m_server.signedInUrl(travo::test::TestServer::testOperator()))
{
    // An existing data module is reused, and one made here outlives this object.
    if (!Data_Module)
        Data_Module = new TData_Module;
    Data_Module->SetAppFolderForTests(m_appFolder.path());
    if (m_qtTexts.load(QStringLiteral("qtbase_zh_CN"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&m_qtTexts);
}

ShotSession::~ShotSession()
{
    // The temporary folder is deleted right after this body, so the module must stop using it
    // first.
    if (Data_Module)
        Data_Module->SetAppFolderForTests({});
}

void ShotSession::save(QWidget& widget, const QString& name) const
{
    // Runs the event loop for 300 ms, so pending layout and paint events are handled before the
    // grab.
    QTest::qWait(300);
    const QString file = m_folder + '/' + name + QStringLiteral(".png");
    widget.grab().save(file);
    std::printf("%s %dx%d\n", qPrintable(file), widget.width(), widget.height());
}

void ShotSession::showAndSave(QWidget& widget, const QString& name) const
{
    widget.show();
    save(widget, name);
}
