/*
 * Decides how requests are answered: with a servlet result, a sign-in or sign-out, a health answer
 * or an error. The listener calls screenHead() on the I/O thread with the head alone and then,
 * unless that refused, route() on a worker with the body; the operator found by the first reaches
 * the second in request.caller. Failures are thrown and become answers in
 * answerCurrentException(). start() must build screen_ before the listener runs, because
 * checkRequest() uses it without a null check.
 */
#include "server/http/HttpServer.h"

#include "server/business/ActingUser.h"
#include "server/business/BusinessRegistry.h"
#include "server/db/Connection.h"
#include "server/http/HealthEndpoint.h"
#include "server/http/HttpError.h"
#include "server/http/Listener.h"
#include "server/http/Outage.h"
#include "server/http/RequestScreen.h"
#include "server/http/ServerLog.h"
#include "server/query/QueryError.h"

#include <stdexcept>

namespace travo::http {

namespace {

// Maps every failure to its status; the one place that knows the error kinds.
Answer answerCurrentException()
{
    try {
        // Rethrows what the caller is handling, so this may only be called inside a catch block;
        // elsewhere it ends the process. The first matching handler wins, so std::exception has to
        // stay below HttpError, which derives from it.
        throw;
    } catch (const HttpError& error) {
        return errorAnswer(error.status(), error.what());
    } catch (const query::QueryRequestError& error) {
        return errorAnswer(400, error.what());
    } catch (const business::ParamError& error) {
        return errorAnswer(400, error.what());
    } catch (const query::QueryError& error) {
        return errorAnswer(422, error.what());
    } catch (const business::AttributionError& error) {
        return errorAnswer(403, error.what());
    } catch (const business::BusinessError& error) {
        return errorAnswer(422, error.what());
    } catch (const db::DbError& error) {
        if (db::isOutage(error)) // e.g. the session check finding PostgreSQL gone
            return errorAnswer(503, kDatabaseUnavailable);
        return errorAnswer(422, error.what());
    } catch (const std::exception& error) {
        return errorAnswer(500, std::string("internal server error: ") + error.what());
    } catch (...) {
        return errorAnswer(500, "internal server error");
    }
}

} // namespace

// Both callbacks capture this and run on the listener's threads. listener_ is declared last in the
// class, so the members they use are built before it and destroyed after it.
HttpServer::HttpServer(QueryEndpoint& queryEndpoint, BusinessEndpoint& businessEndpoint,
                       SessionEndpoint& sessionEndpoint, const RequestLimits& limits,
                       ServerLog& log, const ListenerSettings& settings)
    : queryEndpoint_(queryEndpoint), businessEndpoint_(businessEndpoint),
      sessionEndpoint_(sessionEndpoint), log_(log), settings_(settings),
      listener_(std::make_unique<Listener>(
          settings, limits.maxBodyBytes, [this](const Request& request) { return route(request); },
          [this](const Request& head) { return screenHead(head); }))
{
}

HttpServer::~HttpServer() { stop(); }

namespace {

bool isServlet(const Request& request)
{
    return request.path == "/VelmoraSelectServlet" || request.path == "/VelmoraServlet";
}

bool isHealthCheck(const Request& request)
{
    return request.path == "/health" && request.method == "GET";
}

} // namespace

// Runs on the head and again in answerRoute(). The sender is checked before the route, and a known
// path with the wrong method, such as GET /session, gets the same 404 as an unknown one.
void HttpServer::checkRequest(const Request& request) const
{
    if (health_ && isHealthCheck(request))
        return;
    screen_->checkSender(request.host, request.origin);
    const bool session = request.path == "/session";
    const bool running = request.path == "/session/running" && request.method == "DELETE";
    const bool known = running
                       || (session && (request.method == "POST" || request.method == "DELETE"))
                       || (isServlet(request) && request.method == "POST");
    if (!known)
        throw HttpError(404, "no servlet at " + request.method + " " + request.path);
    screen_->checkContentType(request.method, request.contentType, request.hasBody);
}

// On the I/O thread, before the body: only what is quick (no database). A servlet call
// without a live token is answered here, its body never read.
HeadVerdict HttpServer::screenHead(const Request& head) const
{
    const auto started = std::chrono::steady_clock::now();
    try {
        checkRequest(head);
        // The session routes go on with an empty session, so the listener gives them the small
        // body limit and the unsigned workers. DELETE /session/running thereby bypasses the
        // session's gate and can get through while that session's queries hold all its turns.
        if (!isServlet(head))
            return {};
        // The request's one session lookup: its operator goes on with the request.
        auth::Operator caller = sessionEndpoint_.requireOperator(head.authorization);
        return {std::nullopt, bearerToken(head.authorization), std::move(caller)};
    } catch (...) {
        // A refused request never reaches route(), so its log line is written here, with the user
        // still "-".
        HeadVerdict verdict{answerCurrentException(), {}, {}};
        logRequest(head, {}, *verdict.refusal, started);
        return verdict;
    }
}

Answer HttpServer::route(const Request& request)
{
    if (health_ && isHealthCheck(request))
        return health_->answer();
    const auto started = std::chrono::steady_clock::now();
    RequestNote note;
    Answer answer = answerRoute(request, note);
    logRequest(request, note, answer, started);
    return answer;
}

// Never a token, a password, a statement or a parameter value: who, what, how it ended.
void HttpServer::logRequest(const Request& request, const RequestNote& note, const Answer& answer,
                            std::chrono::steady_clock::time_point started) const
{
    // At the embedded default level, Error, a 422 leaves no line but a 503 does.
    const LogLevel level = answer.status >= 500 ? LogLevel::Error : LogLevel::Info;
    if (!log_.enabled(level))
        return;
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - started)
                            .count();
    std::string line =
        "request " + request.remoteAddress + " user=" + ServerLog::clientText(note.user) + " "
        + ServerLog::clientText(request.method, 16) + " " + ServerLog::clientText(request.path, 60);
    if (!note.call.empty())
        line += " " + ServerLog::clientText(note.call);
    line += " " + std::to_string(answer.status) + " " + std::to_string(millis) + "ms";
    if (log_.enabled(LogLevel::Debug))
        line += " in=" + std::to_string(request.body.size())
                + "B out=" + std::to_string(answer.body.size()) + "B";
    log_.write(level, line);
}

Answer HttpServer::answerRoute(const Request& request, RequestNote& note)
{
    // note is filled along the way, so a call that throws later still has its user in the log.
    try {
        checkRequest(request);
        const bool session = request.path == "/session";
        if (session && request.method == "POST")
            return {200, sessionEndpoint_.signIn(request.body, request.remoteAddress)};
        if (session) {
            sessionEndpoint_.signOut(request.authorization);
            return {204, {}};
        }
        if (request.path == "/session/running") {
            // Called only for its throw: without a live session nothing is cancelled. The token is
            // the key under which answerServlet() registers the session's queries.
            sessionEndpoint_.requireOperator(request.authorization);
            statements_.cancel(bearerToken(request.authorization));
            return {204, {}};
        }
        return answerServlet(request, note);
    } catch (...) {
        return answerCurrentException();
    }
}

Answer HttpServer::answerServlet(const Request& request, RequestNote& note)
{
    // Nothing runs for a caller without a live session; the head's screen has looked it up.
    const auth::Operator user =
        request.caller ? *request.caller : sessionEndpoint_.requireOperator(request.authorization);
    note.user = user.userCode;
    if (request.path == "/VelmoraSelectServlet") {
        // Needs a name: a temporary would end at once, while this scope lasts until the query has
        // returned. Business calls below open no scope, so a cancel does not reach them.
        const query::StatementCancel::Scope stoppable(statements_,
                                                      bearerToken(request.authorization));
        return {200, queryEndpoint_.handle(request.body, user.userId)};
    }
    return {200, businessEndpoint_.handle(request.body, &user, &note.call)};
}

int HttpServer::start(const std::string& host, int port)
{
    const int boundPort = listener_->bind(host, port);
    // With port 0 the real port is known only after bind(). Clients that connect before run() wait
    // in the backlog, as bind() already listens.
    screen_ =
        std::make_unique<RequestScreen>(host, boundPort, settings_.tls(), settings_.serverNames);
    listener_->run();
    return boundPort;
}

void HttpServer::stop() { listener_->stop(); }

void HttpServer::stopAccepting() { listener_->stopAccepting(); }

bool HttpServer::finishInFlight(std::chrono::milliseconds grace)
{
    return listener_->finishInFlight(grace);
}

// Counts from a request's first byte until its answer is written, so idle kept-alive connections
// do not hold up a graceful stop.
int HttpServer::requestsInFlight() const { return listener_->requestsInFlight(); }

void HttpServer::reloadTls() { listener_->reloadTls(); }

} // namespace travo::http
