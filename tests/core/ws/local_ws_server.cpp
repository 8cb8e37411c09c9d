/*
 * Plays a scripted websocket peer with blocking Asio calls: one thread accepts, and each accepted
 * connection gets its own thread, so io_ is never run. serve() adds TLS if set, then
 * serve_upgrade() reads and records the HTTP upgrade, answers it and acts out the rest. What the
 * threads record is shared under mutex_, and changed_ signals new connections and the stop.
 * Shutdown depends on order: stopping_ is set first, then the sockets are shut down, then the
 * threads are joined.
 */
#include "local_ws_server.hpp"

#include <sys/socket.h>

#include <algorithm>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <cctype>

namespace quorv::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

LocalWsServer::LocalWsServer(std::vector<Behaviour> plan, ssl::context* tls)
    : acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)), tls_(tls), plan_(std::move(plan)) {
    port_ = acceptor_.local_endpoint().port();
    acceptor_thread_ = std::thread([this] { accept_loop(); });
}

LocalWsServer::~LocalWsServer() {
    {
        // The same lock covers the whole registration of a connection in accept_loop(): either its
        // descriptor is already listed and gets shut down here, which wakes a blocked read, or the
        // loop sees stopping_ and drops it.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
    }
    changed_.notify_all();
    // On Linux, closing a listening socket does not wake a thread blocked in accept(), so it is
    // shut down first.
    beast::error_code ignored;
    ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
    acceptor_.close(ignored);
    // The acceptor thread appends to workers_, so it must have ended before the loop below walks
    // the vector.
    acceptor_thread_.join();
    for (auto& worker : workers_) worker.join();
}

std::string LocalWsServer::url(const std::string& path) const {
    return (tls_ != nullptr ? "wss://127.0.0.1:" : "ws://127.0.0.1:") + std::to_string(port_) + path;
}

int LocalWsServer::connections() const {
    std::lock_guard lock(mutex_);
    return accepted_;
}

std::vector<SeenUpgrade> LocalWsServer::upgrades() const {
    std::lock_guard lock(mutex_);
    return upgrades_;
}

std::vector<std::string> LocalWsServer::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<int> LocalWsServer::client_close_codes() const {
    std::lock_guard lock(mutex_);
    return close_codes_;
}

bool LocalWsServer::wait_connections(int count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // True at once if the count is already reached, false on timeout. accepted_ grows before TLS
    // and the upgrade, so connections that stall there count too.
    return changed_.wait_for(lock, timeout, [&] { return accepted_ >= count; });
}

void LocalWsServer::accept_loop() {
    for (;;) {
        beast::error_code ec;
        tcp::socket socket(io_);
        acceptor_.accept(socket, ec);
        if (ec) return;
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        // With a plan of two, the first three connections get entries 0, 1 and 1. The plan needs
        // at least one entry, because size() - 1 is used as the last index.
        const Behaviour behaviour = plan_[std::min<std::size_t>(accepted_, plan_.size() - 1)];
        ++accepted_;
        open_fds_.push_back(socket.native_handle());
        changed_.notify_all();
        workers_.emplace_back([this, s = std::move(socket), behaviour]() mutable { serve(std::move(s), behaviour); });
    }
}

void LocalWsServer::wait_stopping() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopping_; });
}

namespace {

// A close frame as a server sends it (unmasked, a reason under 124 bytes), written by hand
// where the server ends the transport in a way Beast's close would not.
std::string close_frame(int code, const std::string& reason) {
    // For code 1001 (0x03E9) and reason "bye" the bytes are 88 05 03 E9 and then the text: a final
    // close frame, payload length 2 + 3, code with its high byte first.
    std::string frame{'\x88', static_cast<char>(2 + reason.size()), static_cast<char>(code >> 8),
                      static_cast<char>(code & 0xff)};
    return frame + reason;
}

}  // namespace

void LocalWsServer::serve(tcp::socket socket, const Behaviour& behaviour) {
    // Kept because a socket that a behaviour has closed no longer reports its descriptor, and the
    // erase at the end needs it.
    const int fd = socket.native_handle();
    try {
        if (behaviour.kind == Behaviour::Kind::Stall) {
            wait_stopping();
        } else if (tls_ != nullptr) {
            ssl::stream<tcp::socket&> secure(socket, *tls_);
            secure.handshake(ssl::stream_base::server);
            serve_upgrade(secure, behaviour);
        } else {
            serve_upgrade(socket, behaviour);
        }
    } catch (const std::exception&) {
        // the client went away; nothing to record
    }
    std::lock_guard lock(mutex_);
    open_fds_.erase(std::remove(open_fds_.begin(), open_fds_.end(), fd), open_fds_.end());
}

template <typename Stream>
void LocalWsServer::serve_upgrade(Stream& stream, const Behaviour& behaviour) {
    beast::flat_buffer buffer;
    http::request<http::string_body> request;
    // Read here rather than by ws.accept(), so that the request can be recorded and a refusal sent
    // as plain HTTP.
    http::read(stream, buffer, request);
    SeenUpgrade seen{std::string(request.target()), {}};
    for (const auto& field : request) {
        std::string name(field.name_string());
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        seen.headers[name] = std::string(field.value());
    }
    {
        std::lock_guard lock(mutex_);
        upgrades_.push_back(seen);
    }
    if (behaviour.kind == Behaviour::Kind::Refuse) {
        http::response<http::string_body> response{static_cast<http::status>(behaviour.code), request.version()};
        response.body() = "refused";
        response.prepare_payload();
        http::write(stream, response);
        return;
    }
    websocket::stream<Stream&> ws(stream);
    ws.accept(request);
    for (const auto& text : behaviour.greetings) ws.write(asio::buffer(text));
    tcp::socket& lowest = beast::get_lowest_layer(ws);
    switch (behaviour.kind) {
        case Behaviour::Kind::Silent:
            // Beast answers pings only from within a read, and none is running here.
            wait_stopping();
            break;
        case Behaviour::Kind::Close:
            ws.close(websocket::close_reason(static_cast<websocket::close_code>(behaviour.code), behaviour.reason));
            // The loop has no exit of its own: read() throws once the connection is over, and
            // serve() catches it. The client's close code is not recorded on this path.
            for (beast::flat_buffer rest;;) ws.read(rest);  // until the client's answer
            break;
        case Behaviour::Kind::CloseAndCut: {
            // Goes to the stream beneath ws, so Beast does not know that a close was sent.
            asio::write(stream, asio::buffer(close_frame(behaviour.code, behaviour.reason)));
            char answer[64];
            stream.read_some(asio::buffer(answer));
            lowest.shutdown(tcp::socket::shutdown_both);
            lowest.close();
            break;
        }
        case Behaviour::Kind::CloseAndSilent:
            asio::write(stream, asio::buffer(close_frame(behaviour.code, behaviour.reason)));
            wait_stopping();
            break;
        case Behaviour::Kind::Drop:
            lowest.shutdown(tcp::socket::shutdown_both);
            lowest.close();
            break;
        default:
            for (;;) {
                // New for each message, since read() appends to what the buffer already holds.
                beast::flat_buffer frame;
                beast::error_code ec;
                ws.read(frame, ec);
                if (ec == websocket::error::closed) {
                    std::lock_guard lock(mutex_);
                    close_codes_.push_back(static_cast<int>(ws.reason().code));
                    break;
                }
                if (ec) break;
                const std::string text = beast::buffers_to_string(frame.data());
                {
                    // Recorded before the echo goes out, so a client that has its echo will find
                    // the text in received().
                    std::lock_guard lock(mutex_);
                    received_.push_back(text);
                }
                ws.text(true);
                ws.write(asio::buffer(text));
            }
    }
}

}  // namespace quorv::test
