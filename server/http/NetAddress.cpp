/*
 * Reads host text for the listener and the request screen: whether it is an address literal,
 * whether it means loopback, and which numeric address to bind. Literals go through inet_pton, so
 * nothing is looked up for them. Only resolveListenAddress asks the resolver, and only for text
 * that is not a literal.
 */
#include "server/http/NetAddress.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cstring>
#include <stdexcept>

namespace travo::http {

namespace {

bool isLoopbackV6(const in6_addr& address)
{
    if (IN6_IS_ADDR_LOOPBACK(&address))
        return true;
    return IN6_IS_ADDR_V4MAPPED(&address) && address.s6_addr[12] == 127;
}

} // namespace

bool isAddressLiteral(const std::string& text)
{
    // Large enough for either family; the parsed bytes are not used.
    in6_addr buffer{};
    return inet_pton(AF_INET, text.c_str(), &buffer) == 1
           || inet_pton(AF_INET6, text.c_str(), &buffer) == 1;
}

bool isLoopbackName(const std::string& text)
{
    if (text == "localhost")
        return true;
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, text.c_str(), &v6) == 1 && isLoopbackV6(v6);
}

std::string resolveListenAddress(const std::string& host)
{
    if (isAddressLiteral(host))
        return host;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || !found)
        throw std::runtime_error("cannot resolve the host name " + host + ": " + gai_strerror(rc));
    std::array<char, INET6_ADDRSTRLEN> text{};
    const void* address =
        found->ai_family == AF_INET6
            ? static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(found->ai_addr)->sin6_addr)
            : &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    // The address points into the resolver's list, so the text must be made before freeaddrinfo.
    const bool ok = inet_ntop(found->ai_family, address, text.data(), text.size()) != nullptr;
    freeaddrinfo(found);
    if (!ok)
        throw std::runtime_error("cannot resolve the host name " + host);
    return text.data();
}

} // namespace travo::http
