#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace travo::http {

// Request workers mostly wait for the database: two per core, at least the old fixed eight,
// at most what a few servers can hold open on one PostgreSQL.
inline unsigned defaultWorkerThreads()
{
    return std::clamp(2 * std::max(1u, std::thread::hardware_concurrency()), 8u, 64u);
}

// How the listener treats connections: TLS, the names it answers to, and the bounds that keep
// slow, idle or greedy clients from taking the server away from everyone else.
struct ListenerSettings {
    // Both or neither: a PEM certificate chain and its private key switch the listener to TLS.
    std::string tlsCertFile;
    std::string tlsKeyFile;
    // Host names a request may carry besides the bound address (and "localhost" on loopback).
    std::vector<std::string> serverNames;

    std::size_t maxConnections = 1000;
    // High enough for a whole office behind one address, and for tests that run on loopback.
    std::size_t maxConnectionsPerAddress = 500;
    // Connections that have not shown a live session yet (new ones, sign-ins, strangers) share
    // this much; when it is full the one waiting longest gives way to the newcomer.
    std::size_t maxUnsignedConnections = 128;
    std::size_t maxUnsignedConnectionsPerAddress = 32; // an office's morning sign-ins
    // A request without a live session may carry this much body: a sign-in is a few dozen
    // bytes, and any other such request is refused after its head.
    std::size_t maxUnsignedBodyBytes = 16 * 1024;
    int backlog = 0; // 0: the system's largest
    // Signed-in requests run here, never on the I/O thread.
    unsigned workerThreads = defaultWorkerThreads();
    // Requests without a live session (sign-ins, each a slow hash) run on their own few.
    unsigned unsignedWorkerThreads = 2;
    // A session's requests on the workers at once; its further ones wait their turn.
    unsigned maxConcurrentPerSession = 4;
    // A session whose answers not yet taken by its client reach this is refused new requests
    // until its client reads them.
    std::size_t maxPendingAnswerBytesPerSession = 128 * 1024 * 1024;
    unsigned maxRequestsPerConnection = 1000;
    std::size_t maxHeadBytes = 16 * 1024;
    // Request bodies held at once over all connections (each is also within the body limit);
    // only signed-in requests have bodies of any size.
    std::size_t maxHeldBodyBytes = 256 * 1024 * 1024;

    std::chrono::milliseconds headDeadline{10000}; // the whole head, from its first byte
    std::chrono::milliseconds bodyDeadline{60000}; // the whole body, from the end of the head
    std::chrono::milliseconds idleTimeout{5000}; // a connection with no request under way
    std::chrono::milliseconds writeDeadline{60000}; // the whole answer

    bool tls() const { return !tlsCertFile.empty() || !tlsKeyFile.empty(); }
};

} // namespace travo::http
