/*
 * Redirects the global SoapCtrl and restores its former address on destruction; without a SoapCtrl
 * it does nothing.
 */
#include "tests/support/SoapCtrlSession.h"

#include "admin/common/server/SoapCtrl.h"

SoapCtrlSession::SoapCtrlSession(const QString& address)
    : m_previous(SoapCtrl ? SoapCtrl->ServerAddress() : QString())
{
    use(address);
}

SoapCtrlSession::SoapCtrlSession(const std::string& address)
    : SoapCtrlSession(QString::fromStdString(address))
{
}

SoapCtrlSession::~SoapCtrlSession()
{
    if (!SoapCtrl)
        return;
    // The connection is dropped while the test server's address is still set, before the previous
    // one returns.
    SoapCtrl->Disconnect();
    use(m_previous);
}

void SoapCtrlSession::use(const QString& address)
{
    if (SoapCtrl)
        SoapCtrl->SetServletURL(address, QStringLiteral("VelmoraSelectServlet"),
                                QStringLiteral("VelmoraServlet"), QStringLiteral("VelmoraServlet"));
}
