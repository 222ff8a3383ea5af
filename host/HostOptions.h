#pragma once
// The host's command line.

#include "host/RunParamsXml.h"

#include <QString>
#include <QStringList>

struct HostOptions {
    QString libraryPath; // empty: beside the program
    QString serverUrl; // empty: start the embedded demo server
    QString dbFile; // the embedded server's SQLite file
    QString openFormName; // a window to open at start
    QString screenshotFile; // grab the main window into this PNG and quit
    QStringList clicks; // before the screenshot: buttons (name or caption) or tabs to click
    HostOperator signedIn;
    bool ok = true;
    bool helpRequested = false;
    QString error;
};

// The default data file: ~/.local/share/travo/demo.db (or $XDG_DATA_HOME/travo/demo.db).
QString defaultDemoDbFile();

// Where the dialog open at the screenshot goes: beside the screenshot, "shot.png" giving
// "shot-dialog.png".
QString dialogScreenshotFile(const QString& screenshotFile);

// arguments as QCoreApplication::arguments() gives them, program name first.
HostOptions parseHostOptions(const QStringList& arguments);
