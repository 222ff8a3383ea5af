// Two travo-server processes behind HAProxy with the repository's configuration: the health
// answer, a server killed under load, and TLS on either hop.
#include "ClusterCalls.h"
#include "StandbyCluster.h"

#include "admin/common/server/HttpTransport.h"
#include "server/http/EmbeddedServer.h"
#include "tests/server/net/TestCertificates.h"
#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

extern char** environ;

namespace travo::test {
namespace {

using Clock = std::chrono::steady_clock;

int portOf(const std::string& url) { return std::stoi(url.substr(url.rfind(':') + 1)); }

// A loopback port nobody listens on right now.
int freePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

int healthStatus(int port)
{
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(2);
    auto result = client.Get("/health");
    return result ? result->status : 0;
}

// HAProxy in the foreground with the repository's configuration, killed when it goes.
class Balancer {
public:
    // certificate: a PEM with the chain and its key for TLS on the balancer, or empty.
    // serverCa: the authority of the servers' certificates for TLS to them, or empty.
    Balancer(int port, int server1, int server2, const std::string& certificate = {},
             const std::string& serverCa = {})
    {
        const std::string bind = "127.0.0.1:" + std::to_string(port);
        setenv("TRAVO_BALANCER_BIND", bind.c_str(), 1);
        setOrUnset("TRAVO_BALANCER_CERT", certificate);
        setOrUnset("TRAVO_SERVER_CA", serverCa);
        setenv("TRAVO_SERVER_1", ("127.0.0.1:" + std::to_string(server1)).c_str(), 1);
        setenv("TRAVO_SERVER_2", ("127.0.0.1:" + std::to_string(server2)).c_str(), 1);
        std::string binary = TRAVO_HAPROXY_BINARY, config = TRAVO_HAPROXY_CONFIG;
        std::string quiet = "-q", foreground = "-db", file = "-f";
        char* argv[] = {binary.data(), quiet.data(),  foreground.data(),
                        file.data(),   config.data(), nullptr};
        posix_spawn(&pid_, binary.c_str(), nullptr, nullptr, argv, environ);
    }
    ~Balancer()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Balancer(const Balancer&) = delete;
    Balancer& operator=(const Balancer&) = delete;

private:
    static void setOrUnset(const char* name, const std::string& value)
    {
        if (value.empty())
            unsetenv(name);
        else
            setenv(name, value.c_str(), 1);
    }

    pid_t pid_ = -1;
};

bool waitFor(const std::function<bool()>& condition, std::chrono::seconds limit)
{
    const auto deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(HealthTest, AnswersWithoutASessionAnd503WhenTheDatabaseIsGone)
{
    if (!StandbyCluster::shared())
        GTEST_SKIP() << "no PostgreSQL server on this machine";
    // A database of its own, so that stopping it leaves the shared pair alone.
    std::unique_ptr<FILE, int (*)(FILE*)> started(
        popen((std::string("bash ") + TRAVO_PG_CLUSTER_SCRIPT + " start 2>/dev/null").c_str(), "r"),
        pclose);
    std::string output(4096, '\0');
    output.resize(std::fread(output.data(), 1, output.size(), started.get()));
    started.reset();
    auto value = [&](const std::string& name) {
        const std::size_t at = output.find(name + "=") + name.size() + 1;
        return output.substr(at, output.find('\n', at) - at);
    };
    server::EmbeddedServer::Options options;
    options.dbFile = value("TRAVO_TEST_PG_URI");
    options.seed = "none";
    server::EmbeddedServer server(options);
    server.start();
    const int port = portOf(server.url());

    httplib::Client client("127.0.0.1", port);
    auto up = client.Get("/health");
    ASSERT_TRUE(up);
    EXPECT_EQ(up->status, 200);
    EXPECT_EQ(nlohmann::json::parse(up->body), nlohmann::json({{"status", "ok"}}));

    std::system((std::string("bash ") + TRAVO_PG_CLUSTER_SCRIPT + " stop "
                 + value("TRAVO_PG_CLUSTER_DIR") + " >/dev/null 2>&1")
                    .c_str());
    auto down = client.Get("/health");
    ASSERT_TRUE(down);
    EXPECT_EQ(down->status, 503);
    EXPECT_EQ(down->body.find("postgresql"), std::string::npos) << "nothing about the database";
}

// Each client signs in through the balancer and posts announcements until told to stop,
// signing in again should a server not know its token.
struct LoadClient {
    std::vector<std::string> acknowledged;
    std::atomic<int> acknowledgedCount{0};
    int unanswered = 0;
    int unknownTokens = 0; // 401s: a server that did not know the client's token
};

void postThroughBalancer(int port, int id, LoadClient& load, const std::atomic<bool>& stop)
{
    SignedIn user;
    for (int i = 0; !stop; ++i) {
        if (user.token.empty()) {
            user = signInOver(port); // again when the kill cut the sign-in off
            continue;
        }
        const std::string title = "负载" + std::to_string(id) + "-" + std::to_string(i);
        const JsonReply reply =
            ServerClient(port, user.token).post("/VelmoraServlet", announcementPost(user, title));
        if (reply.status == 401) {
            ++load.unknownTokens;
            user = {};
        } else if (reply.status == 200 && reply.body["results"][0][0][1] == "1") {
            load.acknowledged.push_back(title);
            ++load.acknowledgedCount;
        } else {
            ++load.unanswered; // cut off by the kill: not acknowledged, so it may or may not be
        }
    }
}

TEST(BalancerTest, AServerKilledUnderLoadLosesNoAcknowledgedPostAndClientsGoOn)
{
    StandbyCluster* cluster = StandbyCluster::shared();
    if (!cluster)
        GTEST_SKIP() << "no PostgreSQL server on this machine";
    if (std::string(TRAVO_HAPROXY_BINARY).empty())
        GTEST_SKIP() << "no haproxy on this machine (scripts/setup.sh installs it)";
    auto startServer = [&] {
        return std::make_unique<ServerProcess>(
            std::vector<std::string>{"--db", cluster->primaryUri(), "--read-db",
                                     cluster->standbyUri(), "--port", "0", "--log-level", "error"});
    };
    auto first = startServer();
    auto second = startServer();
    const int firstPort = portOf(first->listeningUrl());
    const int secondPort = portOf(second->listeningUrl());
    const int port = freePort();
    Balancer balancer(port, firstPort, secondPort);
    ASSERT_TRUE(waitFor([&] { return healthStatus(port) == 200; }, std::chrono::seconds(10)));

    constexpr int kClients = 4;
    std::vector<LoadClient> loads(kClients);
    std::atomic<bool> stop{false};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back(postThroughBalancer, port, c, std::ref(loads[c]), std::cref(stop));
    auto total = [&] {
        int sum = 0;
        for (const LoadClient& load : loads)
            sum += load.acknowledgedCount;
        return sum;
    };
    EXPECT_TRUE(waitFor([&] { return total() >= 40; }, std::chrono::seconds(20)));
    first->kill();
    std::vector<int> atKill;
    for (const LoadClient& load : loads)
        atKill.push_back(load.acknowledgedCount);
    const bool wentOn = waitFor(
        [&] {
            for (int c = 0; c < kClients; ++c) {
                if (loads[c].acknowledgedCount < atKill[c] + 15)
                    return false;
            }
            return true;
        },
        std::chrono::seconds(20));
    stop = true;
    for (std::thread& client : clients)
        client.join();
    EXPECT_TRUE(wentOn) << "a client stopped getting answers after the kill";

    std::string titles;
    std::size_t acknowledged = 0;
    for (const LoadClient& load : loads) {
        for (const std::string& title : load.acknowledged)
            titles += (titles.empty() ? "'" : ",'") + title + "'";
        acknowledged += load.acknowledged.size();
        // Sessions are kept in the database: the other server knew every token.
        EXPECT_EQ(load.unknownTokens, 0);
    }
    EXPECT_EQ(pgValue(cluster->primaryUri(), "SELECT count(DISTINCT affiche_title) FROM sys_affiche"
                                             " WHERE affiche_title IN ("
                                                 + titles + ")"),
              std::to_string(acknowledged));
}

// Where TLS runs: from the workbench to the balancer, from the balancer to the servers (the
// servers' certificates checked against their private authority), or on both hops.
struct TlsSetUp {
    const char* name;
    bool onBalancer;
    bool onServers;
    bool serversTrusted = true; // false: the balancer knows another authority only
};

void PrintTo(const TlsSetUp& setUp, std::ostream* out) { *out << setUp.name; }

class BalancerTlsTest : public testing::TestWithParam<TlsSetUp> { };

// The workbench's own transport signs in and queries through the balancer as it would talk to
// one server; a hop that runs TLS takes nothing else.
TEST_P(BalancerTlsTest, TheWorkbenchSignsInAndQueriesThroughTheBalancer)
{
    StandbyCluster* cluster = StandbyCluster::shared();
    if (!cluster)
        GTEST_SKIP() << "no PostgreSQL server on this machine";
    if (std::string(TRAVO_HAPROXY_BINARY).empty())
        GTEST_SKIP() << "no haproxy on this machine (scripts/setup.sh installs it)";
    const TlsSetUp& setUp = GetParam();
    TestCertificates certificates;
    const std::string chainAndKey = certificates.keyFile() + ".haproxy.pem";
    {
        std::ofstream pem(chainAndKey);
        pem << std::ifstream(certificates.certFile()).rdbuf();
        pem << std::ifstream(certificates.keyFile()).rdbuf();
    }
    std::vector<std::string> arguments{"--db", cluster->primaryUri(), "--port",
                                       "0",    "--log-level",         "error"};
    if (setUp.onServers)
        arguments.insert(arguments.end(), {"--tls-cert", certificates.certFile(), "--tls-key",
                                           certificates.keyFile()});
    ServerProcess first(arguments);
    ServerProcess second(arguments);
    const int firstPort = portOf(first.listeningUrl());
    const int port = freePort();
    Balancer balancer(port, firstPort, portOf(second.listeningUrl()),
                      setUp.onBalancer ? chainAndKey : "",
                      !setUp.onServers       ? ""
                      : setUp.serversTrusted ? certificates.caFile()
                                             : certificates.strangerCaFile());

    // credentials: "" or ":TOKEN@", as the host hands the library its server address.
    const auto balancerAddress = [&](const std::string& credentials) {
        return QString::fromStdString(std::string(setUp.onBalancer ? "https" : "http") + "://"
                                      + credentials + "127.0.0.1:" + std::to_string(port));
    };
    setenv("TRAVO_CA_FILE", certificates.caFile().c_str(), 1);
    HttpTransport transport;
    transport.setServerAddress(balancerAddress(""));
    const nlohmann::json signIn = {{"userCode", "admin"}, {"password", StandbyCluster::kPassword}};
    if (!setUp.serversTrusted) {
        // No server passes the balancer's check of its certificate, so none is used.
        EXPECT_TRUE(waitFor([&] { return healthStatus(port) == 503; }, std::chrono::seconds(10)));
        EXPECT_THROW(transport.post(QStringLiteral("session"), signIn.dump()), ServerError);
        unsetenv("TRAVO_CA_FILE");
        return;
    }
    std::string session;
    // Until the balancer's checks have found a server up.
    ASSERT_TRUE(waitFor(
        [&] {
            try {
                session = transport.post(QStringLiteral("session"), signIn.dump());
                return true;
            } catch (const ServerError&) {
                return false;
            }
        },
        std::chrono::seconds(10)));
    const std::string token = nlohmann::json::parse(session)["token"];
    transport.setServerAddress(balancerAddress(":" + token + "@"));
    const nlohmann::json query = {
        {"sql", "SELECT UNION_ID FROM UNI_UNION"}, {"pageNum", 1}, {"pageSize", 5}};
    for (int i = 0; i < 4; ++i) { // leastconn takes both servers in turn
        const auto answer = nlohmann::json::parse(
            transport.post(QStringLiteral("VelmoraSelectServlet"), query.dump()));
        EXPECT_EQ(answer["columns"][0]["name"], "UNION_ID");
        EXPECT_FALSE(answer["rows"].empty());
    }
    unsetenv("TRAVO_CA_FILE");
    // A hop with TLS takes no plain HTTP.
    if (setUp.onBalancer) {
        EXPECT_NE(healthStatus(port), 200);
    }
    if (setUp.onServers) {
        EXPECT_NE(healthStatus(firstPort), 200);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Hops, BalancerTlsTest,
    testing::Values(TlsSetUp{"OnTheBalancer", true, false}, TlsSetUp{"OnTheServers", false, true},
                    TlsSetUp{"OnBoth", true, true},
                    TlsSetUp{"OnServersOfAnotherAuthority", false, true, false}),
    [](const testing::TestParamInfo<TlsSetUp>& hop) { return std::string(hop.param.name); });

} // namespace
} // namespace travo::test
