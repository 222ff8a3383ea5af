#pragma once
// Asks an operator for user code and password and signs in to the server before the menu.

#include "host/SessionClient.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class SignInDialog : public QDialog {
    Q_OBJECT
public:
    SignInDialog(const QString& serverUrl, const QString& userCode, QWidget* parent = nullptr);

    // The server forgot the session: the same operator signs in again (user code fixed).
    void setRenewing();

    // Valid after the dialog was accepted.
    const SignInResult& result() const { return m_result; }

private:
    void trySignIn();

    QString m_serverUrl;
    QLineEdit* m_userCode = nullptr;
    QLineEdit* m_password = nullptr;
    QLabel* m_message = nullptr;
    QPushButton* m_signIn = nullptr;
    SignInResult m_result;
};
