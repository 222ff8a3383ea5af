#include "ServerClient.h"

#include <httplib.h>

namespace travo::test {

namespace {

// With no HTTP answer at all the reply keeps status 0, which a test sees as a wrong status.
JsonReply toReply(const httplib::Result& result)
{
    JsonReply reply;
    if (!result)
        return reply;
    reply.status = result->status;
    reply.text = result->body;
    // Parsing without exceptions marks bad JSON as discarded, which becomes null below; text keeps
    // the raw answer.
    reply.body = nlohmann::json::parse(result->body, nullptr, false);
    if (reply.body.is_discarded())
        reply.body = nullptr;
    return reply;
}

} // namespace

JsonReply ServerClient::post(const std::string& path, const std::string& body) const
{
    httplib::Client client("127.0.0.1", port_);
    client.set_tcp_nodelay(true);
    if (!token_.empty())
        client.set_bearer_token_auth(token_);
    return toReply(client.Post(path.c_str(), body, "application/json"));
}

JsonReply ServerClient::get(const std::string& path) const
{
    httplib::Client client("127.0.0.1", port_);
    if (!token_.empty())
        client.set_bearer_token_auth(token_);
    return toReply(client.Get(path.c_str()));
}

JsonReply ServerClient::query(const std::string& sql, int pageNum, int pageSize) const
{
    nlohmann::json request = {
        {"sql", sql}, {"pageNum", pageNum}, {"pageSize", pageSize}, {"queryType", 2}};
    return post("/VelmoraSelectServlet", request.dump());
}

} // namespace travo::test
