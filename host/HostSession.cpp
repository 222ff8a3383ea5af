/*
 * Keeps the server address, the session token, the address that carries the token, and the
 * operator in step through sign-in, renewal and sign-out. An empty m_address is what marks the
 * session as signed out, while m_serverUrl stays so that another sign-in can follow.
 */
#include "host/HostSession.h"

#include "host/DemoServer.h"
#include "host/SignInDialog.h"

#include <QUrl>

namespace {

QString tokenOf(const QString& address) { return QUrl(address).password(QUrl::FullyDecoded); }

} // namespace

HostSession::HostSession(QString serverUrl, const SignInResult& signedIn,
                         const HostOperator& configured)
    : m_serverUrl(std::move(serverUrl)), m_user(configured)
{
    adopt(signedIn);
}

// m_token is declared before m_address and so is initialised first; the other way round it would
// be read from an address already moved away.
HostSession::HostSession(DemoServer& demo, QString address, const HostOperator& signedIn)
    : m_serverUrl(demo.url()), m_token(tokenOf(address)), m_address(std::move(address)),
      m_user(signedIn), m_demo(&demo)
{
}

QString HostSession::renew(QWidget* parent)
{
    if (m_demo) {
        // The embedded server signs its own host's operator in without a password.
        HostOperator again = m_user;
        QString error;
        const QString address = m_demo->signIn(m_user.userCode, &again, &error);
        if (!address.isEmpty()) {
            // On failure the old address and token stay, and the caller sees only the empty return
            // value.
            m_address = address;
            m_token = tokenOf(address);
        }
        return address;
    }
    SignInDialog dialog(m_serverUrl, m_user.userCode, parent);
    dialog.setRenewing();
    if (dialog.exec() != QDialog::Accepted)
        return {};
    adopt(dialog.result());
    return m_address;
}

void HostSession::signOut()
{
    // The request needs the token, so it goes out before the token is cleared.
    signOutOfServer(m_serverUrl, m_token);
    m_token.clear();
    m_address.clear();
}

void HostSession::adopt(const SignInResult& signedIn)
{
    // The sign-in result replaces the whole operator, so the two command line values are carried
    // across it.
    const QString pinCode = m_user.pinCode;
    const QString caType = m_user.caType;
    m_user = signedIn.signedIn;
    m_user.pinCode = pinCode;
    m_user.caType = caType;
    m_token = signedIn.token;
    m_address = addressWithToken(m_serverUrl, m_token);
}
