/*
 * Runs one websocket client connection over Boost.Asio and Beast, plain or under TLS, and reports
 * its opening, its text messages and its end through hooks. open() leads through resolving,
 * connecting, the TLS handshake where there is one, and the upgrade; after that a read loop, a
 * ping timer and a write queue run side by side. Every ending passes through finish(), and
 * handlers that run later see Phase::Done and stop. Pending handlers share ownership of the
 * connection, which keeps it alive until they have run. Nothing here locks, so calls and handlers
 * must not run at the same time.
 */
#include "core/ws/connection.hpp"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <algorithm>
#include <deque>
#include <optional>
#include <type_traits>
#include <utility>

namespace quorv::core::ws {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

// The longest wait for the server's answer to our close frame.
constexpr std::chrono::milliseconds kCloseDeadline{2000};

// Only parses the text; no name is looked up.
bool is_ip_literal(const std::string& host) {
    boost::system::error_code ec;
    asio::ip::make_address(host, ec);
    return !ec;
}

// Secure picks the layer under the websocket at compile time. The object must be owned by a
// shared_ptr before open() or close(), because both call shared_from_this().
template <bool Secure>
class BeastConnection final : public Connection, public std::enable_shared_from_this<BeastConnection<Secure>> {
    using Layer = std::conditional_t<Secure, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;
    using Socket = websocket::stream<Layer>;

    // Texts, pings and the close frame share one queue, so they go out in order and one at a time.
    struct Outgoing {
        enum class Kind { Text, Ping, Close } kind;
        std::string text;
    };

public:
    // Starts nothing yet. `tls` is dereferenced when Secure is true and must not be null then.
    BeastConnection(asio::io_context& io, ssl::context* tls, Address address, std::vector<Header> headers,
                    std::chrono::milliseconds ping_interval, std::chrono::milliseconds handshake_timeout,
                    ConnectionHooks hooks)
        : io_(io), resolver_(io), open_timer_(io), ping_timer_(io), close_timer_(io), address_(std::move(address)),
          headers_(std::move(headers)), ping_interval_(ping_interval), handshake_timeout_(handshake_timeout),
          hooks_(std::move(hooks)) {
        if constexpr (Secure) {
            ws_.emplace(io, *tls);
        } else {
            ws_.emplace(io);
        }
    }

    // Returns at once; a failure to resolve or connect is reported later through the ended hook.
    void open() override {
        // One deadline for the whole opening, however its steps share it.
        open_timer_.expires_after(handshake_timeout_);
        // A cancelled wait comes back with an error. The phase check covers a timer that had
        // already expired when the opening succeeded.
        open_timer_.async_wait([self = this->shared_from_this()](beast::error_code ec) {
            if (!ec && self->phase_ == Phase::Opening) self->fail(Ending::Kind::Failed, beast::error::timeout);
        });
        resolver_.async_resolve(address_.host, address_.port,
                                [self = this->shared_from_this()](beast::error_code ec, tcp::resolver::results_type found) {
                                    self->on_resolved(ec, found);
                                });
    }

    // Text given before the opened hook or after close() is dropped, not kept for later.
    void send(std::string text) override {
        if (phase_ != Phase::Open || closing_) return;
        queue_.push_back({Outgoing::Kind::Text, std::move(text)});
        write_next();
    }

    void close() override {
        auto self = this->shared_from_this();
        if (phase_ == Phase::Done || closing_) return;
        closing_ = true;
        // Before the upgrade there is no websocket to send a close frame on, so the connection
        // just ends.
        if (phase_ != Phase::Open) {
            finish({Ending::Kind::Stopped, 0, {}});
            return;
        }
        // Frames queued before the close still go out, then the close frame.
        queue_.push_back({Outgoing::Kind::Close, {}});
        write_next();
        // A handshake timeout of 10 s gives 2 s here, one of 500 ms gives 500 ms. The time also
        // covers the frames still queued ahead of the close.
        close_timer_.expires_after(std::min(handshake_timeout_, kCloseDeadline));
        close_timer_.async_wait([self](beast::error_code ec) {
            if (!ec) self->finish({Ending::Kind::Stopped, 0, {}});
        });
    }

private:
    // Moves forward only; Opening may go straight to Done.
    enum class Phase { Opening, Open, Done };

    // The TCP stream under the websocket and, where present, TLS.
    beast::tcp_stream& lowest() { return beast::get_lowest_layer(*ws_); }

    // Once the server's close frame is in, its code and reason decide the ending, however the
    // transport ends after it (a TLS peer that leaves without close_notify, a cut connection).
    void fail(Ending::Kind kind, const beast::error_code& ec, int code = 0) {
        // Our own close() comes first: whatever error follows it, the ending is Stopped.
        if (closing_) return finish({Ending::Kind::Stopped, 0, {}});
        if (close_received_) return finish_server_closed();
        finish({kind, code, ec ? ec.message() : std::string()});
    }

    void finish_server_closed() {
        const auto& why = ws_->reason();
        finish({Ending::Kind::ServerClosed, static_cast<int>(why.code), std::string(why.reason.c_str())});
    }

    // Cancelling does not stop a handler from being called, so this step and the later ones check
    // for Done first.
    void on_resolved(beast::error_code ec, const tcp::resolver::results_type& found) {
        if (phase_ == Phase::Done) return;
        if (ec) return fail(Ending::Kind::Failed, ec);
        // The resolved endpoints are tried in turn, all within the one opening deadline.
        lowest().async_connect(found, [self = this->shared_from_this()](beast::error_code ec2, const tcp::endpoint&) {
            self->on_connected(ec2);
        });
    }

    void on_connected(beast::error_code ec) {
        if (phase_ == Phase::Done) return;
        if (ec) return fail(Ending::Kind::Failed, ec);
        if constexpr (Secure) {
            auto& tls = ws_->next_layer();
            // Sends the host name in the TLS handshake (SNI), so that a server with several names
            // can pick its certificate. SNI does not allow IP addresses, hence the exception.
            if (!is_ip_literal(address_.host) && !SSL_set_tlsext_host_name(tls.native_handle(), address_.host.c_str())) {
                return fail(Ending::Kind::Failed, beast::error_code(static_cast<int>(::ERR_get_error()),
                                                                     asio::error::get_ssl_category()));
            }
            // Must be set before the handshake. verify_peer checks the certificate chain; the
            // callback ties the certificate to this host, without which a valid one for another
            // host would pass.
            tls.set_verify_mode(ssl::verify_peer);
            tls.set_verify_callback(ssl::host_name_verification(address_.host));
            tls.async_handshake(ssl::stream_base::client, [self = this->shared_from_this()](beast::error_code ec2) {
                if (self->phase_ == Phase::Done) return;
                if (ec2) return self->fail(Ending::Kind::Failed, ec2);
                self->upgrade();
            });
        } else {
            upgrade();
        }
    }

    void upgrade() {
        // Beast's own timer bounds the closing handshake; the opening keeps its deadline.
        ws_->set_option(websocket::stream_base::timeout{handshake_timeout_, websocket::stream_base::none(), false});
        // Runs while the request is built, so it has to be set before async_handshake. set()
        // replaces a field of the same name, so a given User-Agent header overrides the one set
        // here.
        ws_->set_option(websocket::stream_base::decorator([headers = headers_](websocket::request_type& request) {
            request.set(beast::http::field::user_agent, "quorvan");
            for (const auto& header : headers) request.set(header.name, header.value);
        }));
        // response_ is a member because it must live until the handler runs, and on_upgraded reads
        // the status from it.
        ws_->async_handshake(response_, address_.host_field, address_.target,
                             [self = this->shared_from_this()](beast::error_code ec) { self->on_upgraded(ec); });
    }

    void on_upgraded(beast::error_code ec) {
        if (phase_ == Phase::Done) return;
        // The server answered over HTTP without upgrading: a 403, for example, ends as Refused
        // with code 403.
        if (ec == websocket::error::upgrade_declined) {
            return fail(Ending::Kind::Refused, ec, static_cast<int>(response_.result_int()));
        }
        if (ec) return fail(Ending::Kind::Failed, ec);
        if (closing_) return finish({Ending::Kind::Stopped, 0, {}});
        // Set before the opened hook runs, so that the hook can already send.
        phase_ = Phase::Open;
        open_timer_.cancel();
        // Beast calls this during reads, for pings, pongs and close frames. It captures a plain
        // `this` because ws_ stores it: a shared_ptr would make the connection own itself and
        // never be freed.
        ws_->control_callback([this](websocket::frame_type kind, beast::string_view) {
            heard_ = true;
            if (kind == websocket::frame_type::close) close_received_ = true;
        });
        hooks_.opened();
        read_next();
        arm_ping();
    }

    // Completes with a whole message. Beast allows one read at a time, so the next starts only
    // from on_read.
    void read_next() {
        ws_->async_read(buffer_, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
            self->on_read(ec);
        });
    }

    void on_read(beast::error_code ec) {
        if (phase_ == Phase::Done) return;
        // The closing handshake is complete; who began it decides between Stopped and the server's
        // own code and reason.
        if (ec == websocket::error::closed) {
            if (closing_) return finish({Ending::Kind::Stopped, 0, {}});
            return finish_server_closed();
        }
        if (ec) return fail(Ending::Kind::Failed, ec);
        heard_ = true;
        // Binary messages are not passed on, though they still count as a sign of life.
        if (ws_->got_text()) hooks_.message(beast::buffers_to_string(buffer_.data()));
        // Without this the next message would be appended to the old one.
        buffer_.consume(buffer_.size());
        // Once closing, Beast's close operation reads up to the server's close frame itself;
        // a read of ours beside it could take the frame it waits for.
        if (!closing_) read_next();
    }

    // Every interval: a ping, unless the server stayed silent since the last one.
    void arm_ping() {
        ping_timer_.expires_after(ping_interval_);
        ping_timer_.async_wait([self = this->shared_from_this()](beast::error_code ec) {
            if (ec || self->phase_ != Phase::Open || self->closing_) return;
            // With an interval of 20 s, a server last heard at 15 s is pinged at 20 s and given up
            // as Lost at 40 s. Any frame in between, not just the pong, sets heard_ again.
            if (!self->heard_) return self->fail(Ending::Kind::Lost, {});
            self->heard_ = false;
            self->queue_.push_back({Outgoing::Kind::Ping, {}});
            self->write_next();
            self->arm_ping();
        });
    }

    // Beast allows one write at a time. While one is running this returns, and on_written calls it
    // again for the next frame.
    void write_next() {
        if (writing_ || queue_.empty() || phase_ != Phase::Open) return;
        writing_ = true;
        // asio::buffer only points at the text, so current_ has to hold it until the write
        // completes.
        current_ = std::move(queue_.front());
        queue_.pop_front();
        // The extra arguments take the byte count that async_write passes and the ping and the
        // close do not.
        auto done = [self = this->shared_from_this()](beast::error_code ec, auto&&...) { self->on_written(ec); };
        switch (current_.kind) {
            case Outgoing::Kind::Text:
                ws_->text(true);
                ws_->async_write(asio::buffer(current_.text), done);
                break;
            case Outgoing::Kind::Ping:
                ws_->async_ping({}, done);
                break;
            case Outgoing::Kind::Close:
                ws_->async_close(websocket::close_code::normal, done);
                break;
        }
    }

    // current_ is still the frame just written, since only write_next replaces it and writing_
    // held that back.
    void on_written(beast::error_code ec) {
        writing_ = false;
        if (phase_ == Phase::Done) return;
        if (ec) return fail(Ending::Kind::Failed, ec);
        // Our close operation completes once the server's close frame came back.
        if (current_.kind == Outgoing::Kind::Close) return finish({Ending::Kind::Stopped, 0, {}});
        write_next();
    }

    // The first call decides the ending; later ones return, so the ended hook is called at most
    // once.
    void finish(Ending ending) {
        if (phase_ == Phase::Done) return;
        // Set before the cancelling, so that the handlers it releases find the connection done.
        phase_ = Phase::Done;
        open_timer_.cancel();
        ping_timer_.cancel();
        close_timer_.cancel();
        resolver_.cancel();
        beast::error_code ignored;
        // Errors are ignored because the socket may never have been connected. Closing it aborts
        // the reads and writes still pending.
        lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
        lowest().socket().close(ignored);
        queue_.clear();
        // Posted, so the engine never sees the end from inside its own call to close().
        asio::post(io_, [self = this->shared_from_this(), ending = std::move(ending)]() mutable {
            self->hooks_.ended(std::move(ending));
        });
    }

    asio::io_context& io_;
    tcp::resolver resolver_;
    std::optional<Socket> ws_;
    asio::steady_timer open_timer_;
    asio::steady_timer ping_timer_;
    asio::steady_timer close_timer_;
    Address address_;
    std::vector<Header> headers_;
    std::chrono::milliseconds ping_interval_;
    std::chrono::milliseconds handshake_timeout_;
    ConnectionHooks hooks_;
    websocket::response_type response_;
    beast::flat_buffer buffer_;
    std::deque<Outgoing> queue_;
    Outgoing current_{Outgoing::Kind::Text, {}};
    Phase phase_ = Phase::Opening;
    // Set by close() and never cleared.
    bool closing_ = false;
    bool close_received_ = false;  // the server's close frame was read
    bool writing_ = false;
    // Starts true, so the first interval ends in a ping and not in Lost.
    bool heard_ = true;
};

}  // namespace

// Chooses the template from address.secure at run time. A secure address needs a non-null `tls`; a
// plain one ignores it. The caller still has to call open().
std::shared_ptr<Connection> make_connection(asio::io_context& io, ssl::context* tls, Address address,
                                            std::vector<Header> headers, std::chrono::milliseconds ping_interval,
                                            std::chrono::milliseconds handshake_timeout, ConnectionHooks hooks) {
    if (address.secure) {
        return std::make_shared<BeastConnection<true>>(io, tls, std::move(address), std::move(headers), ping_interval,
                                                       handshake_timeout, std::move(hooks));
    }
    return std::make_shared<BeastConnection<false>>(io, nullptr, std::move(address), std::move(headers), ping_interval,
                                                    handshake_timeout, std::move(hooks));
}

}  // namespace quorv::core::ws
