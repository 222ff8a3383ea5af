#pragma once
// The host's application object: the library's windows belong to it, and errors that no
// window handles end here.

#include "host/FileDialogSizes.h"
#include "host/MissingQtTexts.h"

#include <QApplication>
#include <QString>
#include <QTranslator>

#include <functional>

class HostApplication : public QApplication {
    Q_OBJECT

public:
    HostApplication(int& argc, char** argv);

    // Off in tests and screenshot runs: the error still reaches the log and the signal.
    void setErrorBoxesEnabled(bool enabled) { errorBoxesEnabled_ = enabled; }

    // Whether Qt's own texts (standard buttons and dialogs) speak Chinese; false when the
    // translations are not installed, and the host runs on in English.
    bool qtTranslated() const { return qtTranslated_; }

    // Who signs the operator in again when the server has forgotten the session (the host's
    // frame); none: the library's call fails with the server's message.
    void setSessionRenewer(std::function<QString()> renewer)
    {
        sessionRenewer_ = std::move(renewer);
    }

    // No exception leaves an event handler into Qt's event loop.
    bool notify(QObject* receiver, QEvent* event) override;

public slots:
    // Called by the library (QMetaObject::invokeMethod) for errors no window handled.
    void showLibraryError(const QString& message);
    // Called by the library for things the operator should know that stopped nothing (a
    // damaged local file it ignored): the message pane, never a box.
    void showLibraryNote(const QString& message);
    // Called by the library when the server refused the session: the address with a new
    // session token, or "" when the operator did not sign in again.
    QString renewSession();

signals:
    void errorReported(const QString& message);
    void noteReported(const QString& message);

private:
    void loadQtTranslations();
    QWidget* errorBoxOwner() const;

    QTranslator qtTranslator_;
    MissingQtTexts missingQtTexts_;
    FileDialogSizes fileDialogSizes_;
    bool qtTranslated_ = false;
    bool errorBoxesEnabled_ = true;
    std::function<QString()> sessionRenewer_;
    bool renewing_ = false;
};
