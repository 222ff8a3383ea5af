/*
 * Turns the argument list into one HostOptions value without printing or exiting: a parse error
 * and a help request both come back with ok false and the text to show in error, and main() picks
 * the stream and the exit code. The operator starts as demoOperator() and is changed only by
 * options that were given; one table both registers those options and says where their values go.
 */
#include "host/HostOptions.h"

#include <QCommandLineParser>
#include <QDir>

namespace {

struct OperatorOption {
    const char* name;
    const char* description;
    // Pointer to the HostOperator member that the option fills, so a new table row is enough to
    // declare an option and store its value.
    QString HostOperator::*field;
};

const OperatorOption operatorOptions[] = {
    // Who the operator is comes from the server at sign-in; only the code is chosen here.
    {"user-code", "User code to sign in (the embedded server signs it in by itself).",
     &HostOperator::userCode},
    {"pin-code", "PIN code (PinCode).", &HostOperator::pinCode},
    {"ca-type", "Certificate type (CaType).", &HostOperator::caType},
};

QCommandLineOption valueOption(const char* name, const char* description, const char* value)
{
    return QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(description),
                              QString::fromLatin1(value));
}

} // namespace

QString defaultDemoDbFile()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // Unset and empty are treated alike; an empty value kept as it is would give "/travo/demo.db"
    // at the file system's root.
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return dataHome + QStringLiteral("/travo/demo.db");
}

HostOptions parseHostOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Operators' workbench host."));
    parser.addHelpOption();
    const auto library = valueOption("library", "Path of libTravoLibAdmin.so.", "path");
    const auto server = valueOption("server", "Address of a running server.", "url");
    const auto db = valueOption("db", "SQLite file of the embedded demo server.", "file");
    const auto open = valueOption("open", "Window to open at start (form name).", "name");
    const auto shot = valueOption("screenshot", "Save the main window as PNG and quit.", "file");
    const auto click = valueOption("click",
                                   "Before the screenshot, click a button (object name or caption)"
                                   " or a tab (caption); repeatable, in order.",
                                   "name");
    // Answered by main() before the application starts (it needs no display); listed here.
    const auto version = QCommandLineOption(QStringLiteral("version"),
                                            QStringLiteral("Print the version and quit."));
    parser.addOptions({library, server, db, open, shot, click, version});
    for (const OperatorOption& option : operatorOptions)
        parser.addOption(valueOption(option.name, option.description, "text"));

    HostOptions options;
    // parse() only reports, where process() would print and end the program itself. A bad option
    // wins over --help, since it is tested first.
    if (!parser.parse(arguments)) {
        options.ok = false;
        options.error = parser.errorText();
        return options;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        options.ok = false;
        options.helpRequested = true;
        options.error = parser.helpText();
        return options;
    }
    options.libraryPath = parser.value(library);
    options.serverUrl = parser.value(server);
    options.dbFile = parser.isSet(db) ? parser.value(db) : defaultDemoDbFile();
    options.openFormName = parser.value(open);
    options.screenshotFile = parser.value(shot);
    options.clicks = parser.values(click);
    options.signedIn = demoOperator();
    for (const OperatorOption& option : operatorOptions) {
        const QString name = QString::fromLatin1(option.name);
        // Without this test an option left out would yield an empty string and wipe the value from
        // demoOperator().
        if (parser.isSet(name))
            options.signedIn.*option.field = parser.value(name);
    }
    return options;
}

QString dialogScreenshotFile(const QString& screenshotFile)
{
    QString base = screenshotFile;
    // The case of the ending does not matter: "shot.PNG" and plain "shot" both give
    // "shot-dialog.png".
    if (base.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        base.chop(4);
    return base + QStringLiteral("-dialog.png");
}
