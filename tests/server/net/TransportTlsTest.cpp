// The workbench's transport talks to a TLS server whose certificate a private CA signed
// (TRAVO_CA_FILE), keeps the session token out of its messages, and refuses a server it cannot
// verify.
#include "TestCertificates.h"
#include "admin/common/server/HttpTransport.h"
#include "admin/common/server/ServerError.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace travo::test {
namespace {

TestServer::Options tlsOptions(const TestCertificates& certificates)
{
    TestServer::Options options;
    options.listener.tlsCertFile = certificates.certFile();
    options.listener.tlsKeyFile = certificates.keyFile();
    return options;
}

const std::string kQuery = R"({"sql": "SELECT 4 N FROM DUAL", "pageNum": 0, "pageSize": 0})";

TEST(TransportTls, TheTransportVerifiesTheServerAgainstThePrivateCa)
{
    TestCertificates certificates;
    TestServer server(tlsOptions(certificates));
    const std::string token = server.token();
    const QString address = QStringLiteral("https://:%1@127.0.0.1:%2")
                                .arg(QString::fromStdString(token))
                                .arg(server.port());

    // The variable is set before the transport is built, and the last argument 1 replaces a value
    // that the environment may already have.
    setenv("TRAVO_CA_FILE", certificates.caFile().c_str(), 1);
    HttpTransport trusting;
    trusting.setServerAddress(address);
    std::string answer = trusting.post(QStringLiteral("VelmoraSelectServlet"), kQuery);
    EXPECT_NE(answer.find("[[4]]"), std::string::npos) << answer;

    setenv("TRAVO_CA_FILE", certificates.strangerCaFile().c_str(), 1);
    HttpTransport doubting;
    doubting.setServerAddress(address);
    // Reaching the line after post() means that the foreign certificate was accepted. The expected
    // ServerError is then searched for the token, which must not occur in its message.
    try {
        doubting.post(QStringLiteral("VelmoraSelectServlet"), kQuery);
        ADD_FAILURE() << "a server signed by an unknown authority was trusted";
    } catch (const ServerError& error) {
        EXPECT_EQ(std::string(error.what()).find(token), std::string::npos) << error.what();
    }
    // Environment variables outlive the test, so this one is removed for the tests that run later
    // in the process.
    unsetenv("TRAVO_CA_FILE");
}

} // namespace
} // namespace travo::test
