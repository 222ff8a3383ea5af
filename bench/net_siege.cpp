// A query on a fresh connection, on a quiet server (the reference) and while 300 idle sockets
// and 50 slow clients (25 heads, 25 bodies, one byte a second) hold connections.

#include "tests/server/net/RawConnection.h"
#include "tests/support/TestServer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using travo::test::RawConnection;

// Both benchmarks share this one server, started on the first call and kept until exit.
travo::test::TestServer& server()
{
    static travo::test::TestServer instance;
    return instance;
}

void queryOnce(benchmark::State& state)
{
    travo::test::TestServer& s = server();
    const std::string request =
        travo::test::jsonPost(s.port(), "/VelmoraSelectServlet",
                              travo::test::queryBody("SELECT 1 N FROM DUAL"), s.token());
    RawConnection connection(s.port());
    connection.send(request);
    auto answer = connection.readAnswer(60s);
    if (!answer || answer->status != 200)
        state.SkipWithError("the query was not answered");
}

// Connections that hold the server's attention without finishing a request.
class Siege {
public:
    Siege()
    {
        const int port = server().port();
        const std::string head = "POST /VelmoraSelectServlet HTTP/1.1\r\nHost: 127.0.0.1:"
                                 + std::to_string(port) + "\r\n";
        for (int i = 0; i < 300; ++i)
            idle_.push_back(std::make_unique<RawConnection>(port));
        for (int i = 0; i < 50; ++i) {
            slow_.push_back(std::make_unique<RawConnection>(port));
            slow_.back()->send(i % 2 ? head
                                     : head
                                           + "Content-Type: application/json\r\n"
                                             "Content-Length: 100000\r\n\r\n");
        }
        dripper_ = std::thread([this] {
            for (int tick = 0; !stop_; ++tick) {
                if (tick % 100 == 0)
                    for (std::size_t i = 0; i < slow_.size(); ++i)
                        slow_[i]->send(i % 2 ? "X-Slow: 1\r\n" : " ");
                std::this_thread::sleep_for(10ms);
            }
        });
    }
    ~Siege()
    {
        stop_ = true;
        dripper_.join();
    }

private:
    std::vector<std::unique_ptr<RawConnection>> idle_;
    std::vector<std::unique_ptr<RawConnection>> slow_;
    std::atomic<bool> stop_{false};
    std::thread dripper_;
};

void BM_QueryQuiet(benchmark::State& state)
{
    for (auto _ : state)
        queryOnce(state);
}
BENCHMARK(BM_QueryQuiet)->Unit(benchmark::kMillisecond);

void BM_QueryBesieged(benchmark::State& state)
{
    // Built before the timed loop and torn down after it, so opening the 350 connections is not
    // measured.
    Siege siege;
    for (auto _ : state)
        queryOnce(state);
}
BENCHMARK(BM_QueryBesieged)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
