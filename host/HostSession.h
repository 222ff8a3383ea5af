#pragma once
// Whom the workbench works as: a session on a server given by address (the sign-in dialog) or
// on the embedded server (signed in within the process). It signs the same operator in again
// when the server has forgotten the session, ends it, and takes over another operator's.

#include "host/RunParamsXml.h"
#include "host/SessionClient.h"

#include <QString>

class DemoServer;
class QWidget;

class HostSession {
public:
    // On a server given by address; pinCode and caType come from the command line.
    HostSession(QString serverUrl, const SignInResult& signedIn, const HostOperator& configured);
    // On the embedded server, as the operator it signed in.
    HostSession(DemoServer& demo, QString address, const HostOperator& signedIn);

    bool embedded() const { return m_demo != nullptr; }
    bool signedIn() const { return !m_address.isEmpty(); }
    QString serverUrl() const { return m_serverUrl; }
    // For the library: the server's address with the session token; "" when signed out.
    QString address() const { return m_address; }
    const HostOperator& user() const { return m_user; }

    // After the server refused the session: the same operator signs in again (the dialog with
    // their user code fixed; on the embedded server without asking). The new address, or ""
    // when the operator cancelled.
    QString renew(QWidget* parent);
    // Ends the session on the server (DELETE /session); errors are of no interest then.
    void signOut();
    // Another sign-in (the dialog's) becomes this session; the old one must be ended first.
    void adopt(const SignInResult& signedIn);

private:
    QString m_serverUrl;
    QString m_token;
    QString m_address;
    HostOperator m_user;
    DemoServer* m_demo = nullptr;
};
