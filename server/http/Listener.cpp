/*
 * Accepts TCP or TLS connections, reads HTTP requests from them and writes back the answers of a
 * handler. One io thread does the reading and writing while the handler runs on a worker pool, so
 * a slow request does not hold up other connections. A connection loops through wait, head, body,
 * dispatch and write until it closes, with a deadline on its waits for the client. Counters shared
 * through Context limit open connections and buffered body bytes and tell stop how many answers
 * are still unwritten. bind must come before run, and stop is final.
 */
#include "server/http/Listener.h"

#include "server/http/WorkerPool.h"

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
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <type_traits>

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

// Open connections overall and per client address.
class ConnectionCounter {
public:
    ConnectionCounter(std::size_t total, std::size_t perAddress)
        : maxTotal_(total), maxPerAddress_(perAddress)
    {
    }

    // Takes a place for the address, or returns false and changes nothing. A true result must be
    // paired with one release, which Admission takes care of.
    bool admit(const std::string& address)
    {
        std::lock_guard lock(mutex_);
        // Creates a zero entry for a new address, which the refusal below has to take out again.
        std::size_t& ofAddress = perAddress_[address];
        if (total_ >= maxTotal_ || ofAddress >= maxPerAddress_) {
            // Without this, each refused new address would leave an entry behind and the map would
            // grow with them.
            if (ofAddress == 0)
                perAddress_.erase(address);
            return false;
        }
        ++total_;
        ++ofAddress;
        return true;
    }

    void release(const std::string& address)
    {
        std::lock_guard lock(mutex_);
        --total_;
        auto it = perAddress_.find(address);
        // Drops the entry with the address's last connection, so the map holds just the addresses
        // that are connected now.
        if (it != perAddress_.end() && --it->second == 0)
            perAddress_.erase(it);
    }

private:
    std::mutex mutex_;
    std::size_t maxTotal_;
    std::size_t maxPerAddress_;
    std::size_t total_ = 0;
    std::map<std::string, std::size_t> perAddress_;
};

// Holds one place in the counter for as long as its connection lives.
class Admission {
public:
    Admission(ConnectionCounter& counter, std::string address)
        : counter_(counter), address_(std::move(address))
    {
    }
    ~Admission() { counter_.release(address_); }
    // A copy would release the same place twice and let the unsigned counts run below zero.
    Admission(const Admission&) = delete;
    Admission& operator=(const Admission&) = delete;
    const std::string& address() const { return address_; }

private:
    ConnectionCounter& counter_;
    std::string address_;
};

// What every connection shares with the listener.
struct Context {
    const ListenerSettings& settings;
    std::size_t maxBodyBytes;
    const Listener::Handler& handler;
    WorkerPool& workers;
    std::atomic<bool>& stopping;
    std::atomic<int>& answering; // handlers started whose answers are not yet written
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

Request toRequest(bhttp::request<bhttp::string_body>&& message, std::string remoteAddress)
{
    Request request;
    request.method = std::string(message.method_string());
    const std::string target(message.target());
    // Cuts the query string: "/session?x=1" gives "/session". Without a '?' find returns npos and
    // substr keeps the whole target.
    request.path = target.substr(0, target.find('?'));
    request.host = std::string(message[bhttp::field::host]);
    request.origin = std::string(message[bhttp::field::origin]);
    request.contentType = std::string(message[bhttp::field::content_type]);
    request.authorization = std::string(message[bhttp::field::authorization]);
    // Has to be read before the body is moved out below. A chunked request counts as having a body
    // even if no bytes came.
    request.hasBody = message.chunked() || !message.body().empty();
    request.body = std::move(message.body());
    request.remoteAddress = std::move(remoteAddress);
    return request;
}

template <class Stream>
class Connection : public std::enable_shared_from_this<Connection<Stream>> {
public:
    static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

    Connection(Stream stream, Context context, std::unique_ptr<Admission> admission)
        : stream_(std::move(stream)), context_(context), admission_(std::move(admission))
    {
    }
    // A connection that dies in the middle of a body still has bytes in the shared budget to give
    // back.
    ~Connection() { releaseBody(); }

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

    void readHead()
    {
        // A Beast parser handles one message, so each request gets a new one, and the limits must
        // be set again before reading.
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
        // Kept in a member because the parser is gone by the time the answer is written.
        version_ = message.version();
        // toRequest hands on a single Host value, so with two of them the sender check would judge
        // one and miss the other.
        if (message.count(bhttp::field::host) > 1) {
            answerAndClose(errorAnswer(400, "malformed request: more than one Host header"));
            return;
        }
        // A client that sends this header holds its body back until it gets the interim answer;
        // the others go straight on to the body.
        if (!beast::iequals(message[bhttp::field::expect], "100-continue")) {
            readBody();
            return;
        }
        // Stored in a member because async_write refers to the message until it completes.
        continue_.emplace(bhttp::status::continue_, message.version());
        lowest().expires_after(context_.settings.writeDeadline);
        bhttp::async_write(stream_, *continue_,
                           [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                               if (!ec)
                                   self->readBody();
                           });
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
        // Read before release() moves the message away. With a maximum of 100, the hundredth
        // request makes served_ 100, the comparison fails and its answer closes the connection.
        const bool keepAlive = parser_->get().keep_alive() && !context_.stopping
                               && served_ < context_.settings.maxRequestsPerConnection;
        // The handler's running time is not the client's fault, so no deadline runs until write
        // sets the next one.
        lowest().expires_never();
        Request request = toRequest(parser_->release(), admission_->address());
        parser_.reset();
        context_.workers.submit([self = this->shared_from_this(), request = std::move(request),
                                 keepAlive]() mutable {
            // Counted before the handler starts, so that stop sees the request from then until its
            // answer is written.
            ++self->context_.answering;
            Answer answer = self->handle(request);
            // Taken before self is moved into the posted lambda; afterwards self is null here.
            auto& stream = self->stream_;
            // Goes back to the connection's own strand, so that the stream is used on the io
            // thread and not on a worker.
            asio::post(stream.get_executor(), [self = std::move(self),
                                               answer = std::move(answer), keepAlive]() mutable {
                self->write(std::move(answer), keepAlive, true);
            });
        });
    }

    // An exception leaving here would skip the post in dispatch: the client would get no answer
    // and answering would stay too high.
    Answer handle(const Request& request) const
    {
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

    // Sends the answer, then waits for the next request or closes. handled is true for answers
    // that dispatch counted in answering, and those alone are subtracted again.
    void write(Answer answer, bool keepAlive, bool handled = false)
    {
        releaseBody(); // its handler is done with it, or it never gets one
        // Clears the headers of the previous answer. The response is a member because it must
        // outlive the asynchronous write.
        response_ = {};
        response_.version(version_);
        response_.result(static_cast<unsigned>(answer.status));
        // Asks for stopping again, since a stop may have begun while the handler ran.
        response_.keep_alive(keepAlive && !context_.stopping);
        if (!answer.body.empty())
            response_.set(bhttp::field::content_type, "application/json");
        response_.body() = std::move(answer.body);
        // Sets Content-Length from the body, so it has to follow the move above.
        response_.prepare_payload();
        lowest().expires_after(context_.settings.writeDeadline);
        bhttp::async_write(stream_, response_,
                           [self = this->shared_from_this(), handled](beast::error_code ec,
                                                                      std::size_t) {
                               // Comes before the error check: a failed write is finished too, and
                               // left uncounted it would make stop wait its full time.
                               if (handled)
                                   --self->context_.answering;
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
        // One deadline for the whole goodbye; drain does not renew it.
        lowest().expires_after(kClosingTime);
        if constexpr (kTls) {
            stream_.async_shutdown([self = this->shared_from_this()](beast::error_code) {
                self->lowest().close();
            });
        } else {
            beast::error_code ignored;
            // Ends the sending side alone. Closing with unread input could make the system send a
            // reset, which can destroy the answer before the client has read it.
            lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
            drain();
        }
    }

    // Reads and drops what the client still sends until it closes or the closing time is up.
    void drain()
    {
        lowest().async_read_some(
            asio::buffer(drained_),
            [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                if (ec)
                    self->lowest().close();
                else
                    self->drain();
            });
    }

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
    std::array<char, 4096> drained_{};
};

} // namespace

// Holds the listener's state. The member order matters: settings comes before the counter and
// workers built from it, and destruction runs upwards from the bottom.
struct Listener::Impl {
    Impl(ListenerSettings settingsIn, std::size_t maxBody, Handler handlerIn)
        : settings(std::move(settingsIn)), maxBodyBytes(maxBody), handler(std::move(handlerIn)),
          counter(settings.maxConnections, settings.maxConnectionsPerAddress),
          workers(settings.workerThreads)
    {
    }

    void loadTls();
    void accept();
    void onAccepted(tcp::socket socket);
    void refuseBusy(tcp::socket& socket);

    ListenerSettings settings;
    std::size_t maxBodyBytes;
    Handler handler;
    std::atomic<bool> stopping{false};
    // Raised on workers and lowered on the io thread, while stop reads it from its caller's
    // thread.
    std::atomic<int> answering{0};
    std::atomic<std::size_t> heldBodies{0};
    ConnectionCounter counter;
    std::optional<asio::ssl::context> tls;
    // Destroyed before the counter and the TLS context that its connections use.
    asio::io_context io{1};
    tcp::acceptor acceptor{io};
    asio::steady_timer retryTimer{io};
    std::thread ioThread;
    // Destroyed first: queued tasks hold connections whose sockets belong to io.
    WorkerPool workers;
};

void Listener::Impl::loadTls()
{
    if (settings.tlsCertFile.empty() || settings.tlsKeyFile.empty())
        throw std::runtime_error("TLS needs both a certificate file and a key file");
    // The options below switch off everything older than TLS 1.2.
    tls.emplace(asio::ssl::context::tls_server);
    tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2
                     | asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1
                     | asio::ssl::context::no_tlsv1_1);
    try {
        // The certificate and the key are loaded in separate try blocks so that the message names
        // the file that failed.
        tls->use_certificate_chain_file(settings.tlsCertFile);
    } catch (const std::exception& error) {
        throw std::runtime_error("cannot load the TLS certificate " + settings.tlsCertFile + ": "
                                 + error.what());
    }
    try {
        tls->use_private_key_file(settings.tlsKeyFile, asio::ssl::context::pem);
    } catch (const std::exception& error) {
        throw std::runtime_error("cannot load the TLS key " + settings.tlsKeyFile + ": "
                                 + error.what());
    }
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
    // Checked before a connection object is built or a TLS handshake begins, so a refusal costs
    // little.
    if (!counter.admit(address)) {
        refuseBusy(socket);
        return;
    }
    // Takes over the place that admit has just counted and gives it back when the connection is
    // destroyed.
    auto admission = std::make_unique<Admission>(counter, std::move(address));
    Context context{settings, maxBodyBytes, handler, workers, stopping, answering, heldBodies};
    if (tls) {
        using TlsStream = beast::ssl_stream<beast::tcp_stream>;
        std::make_shared<Connection<TlsStream>>(TlsStream(std::move(socket), *tls), context,
                                                std::move(admission))
            ->run();
    } else {
        std::make_shared<Connection<beast::tcp_stream>>(beast::tcp_stream(std::move(socket)),
                                                        context, std::move(admission))
            ->run();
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

Listener::Listener(ListenerSettings settings, std::size_t maxBodyBytes, Handler handler)
    : impl_(std::make_unique<Impl>(std::move(settings), maxBodyBytes, std::move(handler)))
{
}

Listener::~Listener() { stop(); }

int Listener::bind(const std::string& host, int port)
{
    // Loaded before the port is opened, so a bad certificate or key fails without the port being
    // taken.
    if (impl_->settings.tls())
        impl_->loadTls();
    const std::string where = host + ":" + std::to_string(port);
    try {
        tcp::resolver resolver(impl_->io);
        auto endpoints = resolver.resolve(host, std::to_string(port),
                                          tcp::resolver::passive | tcp::resolver::numeric_service);
        // Uses the first address the name resolves to; further ones are not tried.
        tcp::endpoint endpoint = endpoints.begin()->endpoint();
        tcp::acceptor& acceptor = impl_->acceptor;
        acceptor.open(endpoint.protocol());
        // A quick restart may reuse the port; SO_REUSEPORT stays off, so a second server
        // cannot bind it and take half of the connections.
        acceptor.set_option(tcp::acceptor::reuse_address(true));
        acceptor.bind(endpoint);
        // A backlog of 0 or less means the system's maximum.
        const int backlog = impl_->settings.backlog > 0 ? impl_->settings.backlog
                                                        : asio::socket_base::max_listen_connections;
        acceptor.listen(backlog);
        // Asks the socket rather than returning port, which may have been 0 for any free one.
        return acceptor.local_endpoint().port();
    } catch (const boost::system::system_error& error) {
        throw std::runtime_error("cannot bind to " + where + ": " + error.code().message());
    }
}

void Listener::run()
{
    // Does nothing if the thread already runs or if bind has not opened the acceptor.
    if (impl_->ioThread.joinable() || !impl_->acceptor.is_open())
        return;
    // Must come before the thread starts: io.run returns at once when it has no work.
    impl_->accept();
    impl_->ioThread = std::thread([this] { impl_->io.run(); });
}

// A request whose handler has run gets its answer written if the client takes it in time:
// a post must not be committed and then silently left unanswered.
void Listener::stop()
{
    Impl& impl = *impl_;
    // The first caller does the work; later calls, such as those from the destructors, return at
    // once.
    if (impl.stopping.exchange(true))
        return;
    // The acceptor and the timer are used on the io thread and are not made for concurrent use, so
    // they are closed there.
    asio::post(impl.io, [&impl] {
        beast::error_code ignored;
        impl.acceptor.close(ignored);
        impl.retryTimer.cancel();
    });
    impl.workers.stop();
    const auto giveUp = std::chrono::steady_clock::now() + kClosingTime;
    // Waits at most kClosingTime, one second, for the answers to be written. Without an io thread
    // nobody would write them, so the wait is skipped.
    while (impl.answering > 0 && impl.ioThread.joinable()
           && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Drops whatever is still pending, idle connections included, so that the thread can be
    // joined.
    impl.io.stop();
    if (impl.ioThread.joinable())
        impl.ioThread.join();
    beast::error_code ignored;
    // If run was never called, the close posted above has not been executed and the port would
    // still be open. After the join no other thread uses the acceptor.
    impl.acceptor.close(ignored);
}

} // namespace travo::http
