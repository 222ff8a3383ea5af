#pragma once

#include "tests/support/SoapCtrlSession.h"
#include "tests/support/TestServer.h"

#include <QString>
#include <QTemporaryDir>
#include <QTranslator>

class QWidget;

#include <string>

// What every picture program sets up before its screens: the output folder (the first
// argument, else the default), a temporary app folder for the kit, Qt's Chinese texts for the
// standard dialogs, a platform server over the demo (or an empty) database and the library
// signed in to it as the test operator.
class ShotSession {
public:
    ShotSession(int argc, char** argv, const std::string& seed = "demo",
                const QString& defaultFolder = QStringLiteral("/tmp/shots"));
    ~ShotSession();
    ShotSession(const ShotSession&) = delete;
    ShotSession& operator=(const ShotSession&) = delete;

    const QString& folder() const { return m_folder; }
    // Lets the widget settle, saves it as folder/name.png and prints the file and size.
    void save(QWidget& widget, const QString& name) const;
    // The same for a widget shown first.
    void showAndSave(QWidget& widget, const QString& name) const;
    travo::test::TestServer& server() { return m_server; }

private:
    QString m_folder;
    QTemporaryDir m_appFolder;
    QTranslator m_qtTexts;
    travo::test::TestServer m_server;
    SoapCtrlSession m_session;
};
