#include "server/http/Listener.h"

#include "server/http/ConnectionBudgets.h"
#include "server/http/WorkerPool.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <nlohmann/json.hpp>

#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <utility>

namespace travo::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;

Answer errorAnswer(int status, const std::string& message)
{
    nlohmann::json body = {{"error", message}};
    // The replace handler swaps invalid UTF-8 for a substitute character. The default would throw,
    // and this function is called from catch blocks that must yield an answer.
    return {status, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

namespace {

// Time a closing connection may still take to say goodbye (TLS close, unread input drained so
// that the last answer is not lost to a reset).
constexpr std::chrono::seconds kClosingTime{1};

// What every connection shares with the listener.
struct Context {
    const ListenerSettings& settings;
    std::size_t maxBodyBytes;
    const Listener::Handler& handler;
    const Listener::Screen& screen;
    WorkerPool& workers;
    WorkerPool& unsignedWorkers;
    UnsignedRoster& roster;
    SessionGate& gate;
    AnswerBudget& answers;
    std::atomic<bool>& stopping;
    std::atomic<int>& answering; // handlers started whose answers are not yet written
    std::atomic<int>& inFlight; // requests begun (a byte read) whose answers are not written
    std::atomic<std::size_t>& heldBodies; // body bytes read and not yet answered
};

std::string clientAddress(const tcp::socket& socket)
{
    beast::error_code ec;
    asio::ip::address address = socket.remote_endpoint(ec).address();
    // The peer may already be gone. Such sockets all count under the one key "unknown".
    if (ec)
        return "unknown";
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    return address.to_string();
}

// Tells the ends of a connection where nobody is left to answer from errors that deserve a reply.
// stream_truncated is a TLS peer that closed without the TLS goodbye.
bool isQuietEnd(const beast::error_code& ec)
{
    return ec == bhttp::error::end_of_stream || ec == bhttp::error::partial_message
           || ec == asio::error::eof || ec == asio::error::operation_aborted
           || ec == asio::error::connection_reset || ec == asio::error::broken_pipe
           || ec == beast::error::timeout || ec == asio::ssl::error::stream_truncated;
}

// The head's fields; the body stays empty.
Request headOf(const bhttp::request<bhttp::string_body>& message, bool hasBody,
               const std::string& remoteAddress)
{
    Request request;
    request.method = std::string(message.method_string());
    const std::string target(message.target());
    request.path = target.substr(0, target.find('?'));
    request.host = std::string(message[bhttp::field::host]);
    request.origin = std::string(message[bhttp::field::origin]);
    request.contentType = std::string(message[bhttp::field::content_type]);
    request.authorization = std::string(message[bhttp::field::authorization]);
    request.hasBody = hasBody;
    request.remoteAddress = remoteAddress;
    return request;
}

Request toRequest(bhttp::request<bhttp::string_body>&& message, std::string remoteAddress)
{
    Request request = headOf(message, message.chunked() || !message.body().empty(), remoteAddress);
    request.body = std::move(message.body());
    return request;
}

const char* const kTooManyUntakenAnswers = "尚未取走的查询结果过多，请等已发出的查询返回后再试";

template <class Stream>
class Connection : public Evictable, public std::enable_shared_from_this<Connection<Stream>> {
public:
    static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

    // tlsContext: what the stream was made with, kept while the connection lives (a reload
    // gives new connections another).
    Connection(Stream stream, Context context, std::unique_ptr<Admission> admission,
               std::shared_ptr<asio::ssl::context> tlsContext = {})
        : tlsContext_(std::move(tlsContext)), stream_(std::move(stream)), context_(context),
          admission_(std::move(admission))
    {
    }
    ~Connection() override
    {
        endRequest();
        releaseBody();
        releaseAnswer();
        leaveRoster();
    }

    // Counted among the connections without a session until a head names a live one.
    void enterRoster()
    {
        ticket_ = context_.roster.enter(admission_->address(), this->weak_from_this());
    }

    // Runs on the I/O thread, as every handler of the connection does.
    void evict() override
    {
        beast::error_code ignored;
        lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
        lowest().close();
    }

    // Separate from the constructor because shared_from_this needs an object that a shared_ptr
    // already owns.
    void run()
    {
        if constexpr (kTls) {
            // The TLS handshake gets the same time as a request head, so a client that connects
            // and stays silent is dropped.
            lowest().expires_after(context_.settings.headDeadline);
            stream_.async_handshake(asio::ssl::stream_base::server,
                                    [self = this->shared_from_this()](beast::error_code ec) {
                                        if (!ec)
                                            self->awaitRequest();
                                    });
        } else {
            awaitRequest();
        }
    }

private:
    // The timeouts and the raw socket belong to the TCP layer, which under TLS lies below stream_.
    beast::tcp_stream& lowest() { return beast::get_lowest_layer(stream_); }

    // Between requests a connection gets the idle time; a request's head runs against its own
    // deadline from its first byte.
    void awaitRequest()
    {
        // Bytes of a pipelined request may have come in with the previous one. They must be parsed
        // now, since the client may send nothing more.
        if (buffer_.size() > 0) {
            readHead();
            return;
        }
        lowest().expires_after(context_.settings.idleTimeout);
        stream_.async_read_some(
            buffer_.prepare(4096),
            [self = this->shared_from_this()](beast::error_code ec, std::size_t bytes) {
                if (ec)
                    return; // idle too long or gone
                // Moves the bytes into the readable part of the buffer, where the head parser
                // finds them first.
                self->buffer_.commit(bytes);
                self->readHead();
            });
    }

    // A request counts as under way from its first byte until its answer is written, so
    // that a graceful stop waits for it.
    void beginRequest()
    {
        if (!underWay_)
            ++context_.inFlight;
        underWay_ = true;
    }

    void endRequest()
    {
        if (underWay_)
            --context_.inFlight;
        underWay_ = false;
    }

    void readHead()
    {
        beginRequest();
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(context_.settings.maxHeadBytes));
        parser_->body_limit(context_.maxBodyBytes);
        lowest().expires_after(context_.settings.headDeadline);
        bhttp::async_read_header(
            stream_, buffer_, *parser_,
            [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                if (ec)
                    self->failRead(ec);
                else
                    self->continueWithBody();
            });
    }

    void continueWithBody()
    {
        const auto& message = parser_->get();
        version_ = message.version();
        if (message.count(bhttp::field::host) > 1) {
            answerAndClose(errorAnswer(400, "malformed request: more than one Host header"));
            return;
        }
        if (!screenHead())
            return;
        if (!beast::iequals(message[bhttp::field::expect], "100-continue")) {
            readBody();
            return;
        }
        continue_.emplace(bhttp::status::continue_, message.version());
        lowest().expires_after(context_.settings.writeDeadline);
        bhttp::async_write(stream_, *continue_,
                           [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                               if (!ec)
                                   self->readBody();
                           });
    }

    // Refuses what the screen refuses before a byte of the body is read; a request without a
    // live session may bring only a small body.
    bool screenHead()
    {
        const bool hasBody = parser_->chunked() || parser_->content_length().value_or(0) > 0;
        HeadVerdict verdict;
        if (context_.screen)
            verdict = context_.screen(headOf(parser_->get(), hasBody, admission_->address()));
        if (verdict.refusal) {
            answerAndClose(std::move(*verdict.refusal));
            return false;
        }
        session_ = std::move(verdict.session);
        caller_ = std::move(verdict.caller);
        if (!session_.empty()) {
            leaveRoster();
            return true;
        }
        const std::size_t limit = context_.settings.maxUnsignedBodyBytes;
        if (parser_->content_length().value_or(0) > limit) {
            answerAndClose(errorAnswer(413, "request body too large for a request without a"
                                            " session (over "
                                                + std::to_string(limit) + " bytes)"));
            return false;
        }
        parser_->body_limit(limit); // what a chunked body may still bring
        return true;
    }

    void leaveRoster()
    {
        if (ticket_ != 0)
            context_.roster.leave(ticket_);
        ticket_ = 0;
    }

    void readBody()
    {
        // Set once for the whole body and not renewed per piece, so a client that trickles bytes
        // cannot stretch it.
        lowest().expires_after(context_.settings.bodyDeadline);
        readBodyPiece();
    }

    // Piece by piece, so that the bodies all connections hold stay within their budget.
    void readBodyPiece()
    {
        // True at once for a request without a body, which then goes to the handler without
        // another read.
        if (parser_->is_done()) {
            dispatch();
            return;
        }
        bhttp::async_read_some(
            stream_, buffer_, *parser_,
            [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                if (ec)
                    self->failRead(ec);
                else if (!self->holdBody(self->parser_->get().body().size()))
                    self->answerAndClose(
                        errorAnswer(503, "too many large requests at once, try again later"));
                else
                    self->readBodyPiece();
            });
    }

    // Raises this connection's share to bytes, the full body size so far, and tells whether the
    // shared total still fits. With 4000 held and 10000 now read, 6000 are added; if the total was
    // 60000 and the budget is 64000, the new total of 66000 gives false. The share is recorded
    // even then, so releaseBody returns exactly what was added.
    bool holdBody(std::size_t bytes)
    {
        const std::size_t more = bytes - heldBody_;
        heldBody_ = bytes;
        return context_.heldBodies.fetch_add(more) + more <= context_.settings.maxHeldBodyBytes;
    }

    void releaseBody()
    {
        context_.heldBodies -= heldBody_;
        // Zeroing makes a second call harmless, as when write has released the bytes and the
        // destructor follows.
        heldBody_ = 0;
    }

    void releaseAnswer()
    {
        if (answerBytes_ > 0)
            context_.answers.release(answerSession_, answerBytes_);
        answerBytes_ = 0;
    }

    // Answers a failed read where an answer makes sense. An error that matches no branch starts no
    // further step, so the connection just ends.
    void failRead(const beast::error_code& ec)
    {
        if (ec == bhttp::error::body_limit)
            answerAndClose(errorAnswer(413, "request body too large (over "
                                                + std::to_string(context_.maxBodyBytes)
                                                + " bytes)"));
        else if (ec == bhttp::error::header_limit)
            answerAndClose(errorAnswer(431, "request head too large"));
        else if (isQuietEnd(ec))
            return; // the peer left or ran out of time; a timed-out stream is closed already
        else if (ec.category() == bhttp::make_error_code(bhttp::error::bad_method).category())
            answerAndClose(errorAnswer(400, "malformed request: " + ec.message()));
    }

    // The handler runs on a worker; this connection reads nothing more until its answer is
    // written, so pipelined requests are answered in order.
    void dispatch()
    {
        ++served_;
        const bool keepAlive = parser_->get().keep_alive() && !context_.stopping
                               && served_ < context_.settings.maxRequestsPerConnection;
        lowest().expires_never();
        Request request = toRequest(parser_->release(), admission_->address());
        request.caller = std::exchange(caller_, std::nullopt);
        parser_.reset();
        if (ticket_ != 0)
            context_.roster.setBusy(ticket_, true);
        auto task = [self = this->shared_from_this(), request = std::move(request), keepAlive,
                     session = session_]() mutable {
            ++self->context_.answering;
            Answer answer = self->handle(request, session);
            auto& stream = self->stream_;
            asio::post(stream.get_executor(), [self = std::move(self), answer = std::move(answer),
                                               keepAlive, session = std::move(session)]() mutable {
                if (!session.empty())
                    self->context_.gate.leave(session);
                self->write(std::move(answer), keepAlive, true);
            });
        };
        if (session_.empty()) {
            context_.unsignedWorkers.submit(std::move(task));
            return;
        }
        WorkerPool& workers = context_.workers;
        context_.gate.enter(session_, [&workers, task = std::move(task)]() mutable {
            workers.submit(std::move(task));
        });
    }

    // A session that has left too much unread gets nothing more until its client reads.
    Answer handle(const Request& request, const std::string& session) const
    {
        if (!session.empty() && context_.answers.exhausted(session))
            return errorAnswer(503, kTooManyUntakenAnswers);
        try {
            return context_.handler(request);
        } catch (...) {
            return errorAnswer(500, "internal server error");
        }
    }

    // For requests refused before they reach the handler. The connection must close, because an
    // unread rest of the body would otherwise be taken for the next request.
    void answerAndClose(Answer answer)
    {
        parser_.reset();
        write(std::move(answer), false);
    }

    void write(Answer answer, bool keepAlive, bool handled = false)
    {
        releaseBody(); // its handler is done with it, or it never gets one
        if (handled && !session_.empty()) {
            answerSession_ = session_;
            answerBytes_ = answer.body.size();
            context_.answers.add(answerSession_, answerBytes_);
        }
        response_ = {};
        response_.version(version_);
        response_.result(static_cast<unsigned>(answer.status));
        response_.keep_alive(keepAlive && !context_.stopping);
        if (!answer.body.empty())
            response_.set(bhttp::field::content_type, "application/json");
        response_.body() = std::move(answer.body);
        response_.prepare_payload();
        lowest().expires_after(context_.settings.writeDeadline);
        bhttp::async_write(
            stream_, response_,
            [self = this->shared_from_this(), handled](beast::error_code ec, std::size_t) {
                if (handled)
                    --self->context_.answering;
                self->endRequest();
                self->releaseAnswer();
                if (handled && self->ticket_ != 0)
                    self->context_.roster.setBusy(self->ticket_, false);
                if (ec)
                    return;
                if (self->response_.keep_alive())
                    self->awaitRequest();
                else
                    self->close();
            });
    }

    void close()
    {
        lowest().expires_after(kClosingTime);
        if constexpr (kTls) {
            stream_.async_shutdown(
                [self = this->shared_from_this()](beast::error_code) { self->lowest().close(); });
        } else {
            beast::error_code ignored;
            lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
            drain();
        }
    }

    // Reads and drops what the client still sends until it closes or the closing time is up.
    void drain()
    {
        lowest().async_read_some(asio::buffer(drained_), [self = this->shared_from_this()](
                                                             beast::error_code ec, std::size_t) {
            if (ec)
                self->lowest().close();
            else
                self->drain();
        });
    }

    std::shared_ptr<asio::ssl::context> tlsContext_; // outlives stream_, which uses it
    Stream stream_;
    Context context_;
    std::unique_ptr<Admission> admission_;
    beast::flat_buffer buffer_;
    std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
    std::optional<bhttp::response<bhttp::empty_body>> continue_;
    bhttp::response<bhttp::string_body> response_;
    unsigned version_ = 11;
    unsigned served_ = 0;
    std::size_t heldBody_ = 0; // this connection's part of heldBodies
    std::uint64_t ticket_ = 0; // on the roster of connections without a session while not 0
    std::string session_; // the live session the current request names, if any
    std::optional<auth::Operator> caller_; // its operator, as the head's screen found it
    std::string answerSession_; // whose answer is being written
    std::size_t answerBytes_ = 0; // its bytes, counted in the session's answer budget
    bool underWay_ = false; // counted in inFlight
    std::array<char, 4096> drained_{};
};

} // namespace

struct Listener::Impl {
    Impl(ListenerSettings settingsIn, std::size_t maxBody, Handler handlerIn, Screen screenIn)
        : settings(std::move(settingsIn)), maxBodyBytes(maxBody), handler(std::move(handlerIn)),
          screen(std::move(screenIn)),
          counter(settings.maxConnections, settings.maxConnectionsPerAddress),
          roster(settings.maxUnsignedConnections, settings.maxUnsignedConnectionsPerAddress),
          answers(settings.maxPendingAnswerBytesPerSession), gate(settings.maxConcurrentPerSession),
          unsignedWorkers(settings.unsignedWorkerThreads), workers(settings.workerThreads)
    {
    }

    std::shared_ptr<asio::ssl::context> loadTls() const;
    std::shared_ptr<asio::ssl::context> currentTls();
    void accept();
    void onAccepted(tcp::socket socket);
    void refuseBusy(tcp::socket& socket);

    ListenerSettings settings;
    std::size_t maxBodyBytes;
    Handler handler;
    Screen screen;
    std::atomic<bool> stopping{false}; // answers close their connections
    std::atomic<bool> stopped{false};
    std::atomic<int> answering{0};
    std::atomic<int> inFlight{0};
    std::atomic<std::size_t> heldBodies{0};
    ConnectionCounter counter;
    UnsignedRoster roster;
    AnswerBudget answers;
    std::mutex tlsMutex;
    std::shared_ptr<asio::ssl::context> tls; // for new connections; a reload replaces it
    // Destroyed before the counter and the TLS context that its connections use.
    asio::io_context io{1};
    // Keeps io running once the acceptor is closed: answers of handlers still on the workers
    // are posted to it.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> keepRunning;
    tcp::acceptor acceptor{io};
    asio::steady_timer retryTimer{io};
    // Its waiting requests hold connections too, so it goes before io, after what they use.
    SessionGate gate;
    std::thread ioThread;
    // Destroyed first: queued tasks hold connections whose sockets belong to io.
    WorkerPool unsignedWorkers;
    // Destroyed first: queued tasks hold connections whose sockets belong to io.
    WorkerPool workers;
};

std::shared_ptr<asio::ssl::context> Listener::Impl::loadTls() const
{
    if (settings.tlsCertFile.empty() || settings.tlsKeyFile.empty())
        throw std::runtime_error("TLS needs both a certificate file and a key file");
    auto context = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_server);
    context->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2
                         | asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1
                         | asio::ssl::context::no_tlsv1_1);
    try {
        context->use_certificate_chain_file(settings.tlsCertFile);
    } catch (const std::exception& error) {
        throw std::runtime_error("cannot load the TLS certificate " + settings.tlsCertFile + ": "
                                 + error.what());
    }
    try {
        context->use_private_key_file(settings.tlsKeyFile, asio::ssl::context::pem);
    } catch (const std::exception& error) {
        throw std::runtime_error("cannot load the TLS key " + settings.tlsKeyFile
                                 + ", or it does not belong to the certificate "
                                 + settings.tlsCertFile + ": " + error.what());
    }
    // A certificate renewed without its key (or the other way round) must not be taken.
    if (SSL_CTX_check_private_key(context->native_handle()) != 1)
        throw std::runtime_error("the TLS key " + settings.tlsKeyFile
                                 + " does not belong to the certificate " + settings.tlsCertFile);
    return context;
}

std::shared_ptr<asio::ssl::context> Listener::Impl::currentTls()
{
    std::lock_guard lock(tlsMutex);
    return tls;
}

void Listener::Impl::accept()
{
    // Each socket gets a strand of its own as executor, which the connection's steps and the
    // answers posted by workers then run on.
    acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
        // The second test catches a connection whose accept finished just before stop closed the
        // acceptor; its socket is dropped.
        if (ec == asio::error::operation_aborted || !acceptor.is_open())
            return;
        if (ec) {
            // Out of descriptors or the like: try again shortly instead of spinning.
            retryTimer.expires_after(std::chrono::milliseconds(50));
            retryTimer.async_wait([this](beast::error_code waitError) {
                // stop cancels the timer, which arrives here as an error and ends the accept loop.
                if (!waitError)
                    accept();
            });
            return;
        }
        onAccepted(std::move(socket));
        accept();
    });
}

void Listener::Impl::onAccepted(tcp::socket socket)
{
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored); // no Nagle delay on keep-alive round trips
    std::string address = clientAddress(socket);
    if (!counter.admit(address)) {
        refuseBusy(socket);
        return;
    }
    auto admission = std::make_unique<Admission>(counter, std::move(address));
    Context context{settings, maxBodyBytes, handler,  screen,    workers,  unsignedWorkers, roster,
                    gate,     answers,      stopping, answering, inFlight, heldBodies};
    auto start = [](auto connection) {
        connection->enterRoster();
        connection->run();
    };
    if (auto tlsContext = currentTls()) {
        using TlsStream = beast::ssl_stream<beast::tcp_stream>;
        TlsStream stream(std::move(socket), *tlsContext);
        start(std::make_shared<Connection<TlsStream>>(std::move(stream), context,
                                                      std::move(admission), std::move(tlsContext)));
    } else {
        start(std::make_shared<Connection<beast::tcp_stream>>(beast::tcp_stream(std::move(socket)),
                                                              context, std::move(admission)));
    }
}

// One short try at telling the client why, without waiting for it.
void Listener::Impl::refuseBusy(tcp::socket& socket)
{
    beast::error_code ignored;
    // Over TLS nothing readable can be sent before a handshake, so such a client is closed without
    // a reason.
    if (!tls) {
        const std::string body = errorAnswer(503, "too many connections, try again later").body;
        const std::string answer = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: "
                                   "application/json\r\nConnection: close\r\nContent-Length: "
                                   + std::to_string(body.size()) + "\r\n\r\n" + body;
        // This runs on the io thread, where a blocking write to a slow client would hold up the
        // other connections.
        socket.non_blocking(true, ignored);
        socket.write_some(asio::buffer(answer), ignored);
    }
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
}

Listener::Listener(ListenerSettings settings, std::size_t maxBodyBytes, Handler handler,
                   Screen screen)
    : impl_(std::make_unique<Impl>(std::move(settings), maxBodyBytes, std::move(handler),
                                   std::move(screen)))
{
}

Listener::~Listener() { stop(); }

int Listener::bind(const std::string& host, int port)
{
    if (impl_->settings.tls())
        impl_->tls = impl_->loadTls();
    const std::string where = host + ":" + std::to_string(port);
    try {
        tcp::resolver resolver(impl_->io);
        auto endpoints = resolver.resolve(host, std::to_string(port),
                                          tcp::resolver::passive | tcp::resolver::numeric_service);
        tcp::endpoint endpoint = endpoints.begin()->endpoint();
        tcp::acceptor& acceptor = impl_->acceptor;
        acceptor.open(endpoint.protocol());
        // A quick restart may reuse the port; SO_REUSEPORT stays off, so a second server
        // cannot bind it and take half of the connections.
        acceptor.set_option(tcp::acceptor::reuse_address(true));
        acceptor.bind(endpoint);
        const int backlog = impl_->settings.backlog > 0 ? impl_->settings.backlog
                                                        : asio::socket_base::max_listen_connections;
        acceptor.listen(backlog);
        return acceptor.local_endpoint().port();
    } catch (const boost::system::system_error& error) {
        throw std::runtime_error("cannot bind to " + where + ": " + error.code().message());
    }
}

void Listener::run()
{
    if (impl_->ioThread.joinable() || !impl_->acceptor.is_open())
        return;
    impl_->accept();
    impl_->keepRunning.emplace(impl_->io.get_executor());
    impl_->ioThread = std::thread([this] { impl_->io.run(); });
}

void Listener::stopAccepting()
{
    Impl& impl = *impl_;
    impl.stopping = true;
    if (!impl.ioThread.joinable()) {
        beast::error_code ignored;
        impl.acceptor.close(ignored);
        return;
    }
    std::promise<void> closed;
    asio::post(impl.io, [&impl, &closed] {
        beast::error_code ignored;
        impl.acceptor.close(ignored);
        impl.retryTimer.cancel();
        closed.set_value();
    });
    closed.get_future().wait();
}

bool Listener::finishInFlight(std::chrono::milliseconds grace)
{
    const auto giveUp = std::chrono::steady_clock::now() + grace;
    while (impl_->inFlight > 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return impl_->inFlight == 0;
}

int Listener::requestsInFlight() const { return impl_->inFlight; }

void Listener::reloadTls()
{
    if (!impl_->settings.tls())
        throw std::runtime_error("the server runs without TLS: nothing to reload");
    auto context = impl_->loadTls();
    std::lock_guard lock(impl_->tlsMutex);
    impl_->tls = std::move(context);
}

// A request whose handler has run gets its answer written if the client takes it in time:
// a post must not be committed and then silently left unanswered.
void Listener::stop()
{
    Impl& impl = *impl_;
    if (impl.stopped.exchange(true))
        return;
    impl.stopping = true;
    asio::post(impl.io, [&impl] {
        beast::error_code ignored;
        impl.acceptor.close(ignored);
        impl.retryTimer.cancel();
    });
    impl.unsignedWorkers.stop();
    impl.workers.stop();
    const auto giveUp = std::chrono::steady_clock::now() + kClosingTime;
    while (impl.answering > 0 && impl.ioThread.joinable()
           && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    impl.keepRunning.reset();
    impl.io.stop();
    if (impl.ioThread.joinable())
        impl.ioThread.join();
    beast::error_code ignored;
    impl.acceptor.close(ignored);
}

} // namespace travo::http
