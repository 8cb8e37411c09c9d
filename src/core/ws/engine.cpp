/*
 * Runs one connection after another as a phase machine on a single network thread. The public
 * calls that change the machine post a handler to that thread, so phase_, connection_ and pending_
 * need no lock; stop_requested_ is atomic because the caller of stop() sets it directly. An
 * attempt goes from ask_credentials through the listener's connect() to begin_attempt and
 * on_opened. A connection's end reaches on_ended, which asks for renewed credentials, waits and
 * asks again, or hands over to finish.
 */
#include "core/ws/engine.hpp"

#include <boost/asio/post.hpp>

#include <algorithm>
#include <exception>
#include <random>
#include <stdexcept>

#include "core/ws/address.hpp"

namespace quorv::core::ws {

namespace asio = boost::asio;

// Reads options_, since options has been moved from; this relies on options_ being declared first.
// With the defaults the smaller of 30000 and 4000 ms gives 4000; a ping interval of 2000 would
// give 2000.
Engine::Engine(EngineOptions options, EngineListener& listener)
    : options_(std::move(options)), listener_(listener), retry_timer_(io_),
      backoff_(std::min(options_.ping_interval, options_.retry_cap), options_.first_retry, options_.retry_jitter,
               std::random_device{}()) {}

Engine::~Engine() {
    stop();
    join();
}

void Engine::start() {
    // Without this guard io_.run() would return as soon as nothing was pending, for instance while
    // the listener is still fetching credentials.
    work_.emplace(asio::make_work_guard(io_));
    asio::post(io_, [this] {
        if (stop_requested_) return finish({Ending::Kind::Stopped, 0, {}});
        ask_credentials();
    });
    thread_ = std::thread([this] { io_.run(); });
}

void Engine::connect(std::string url, std::vector<Header> headers) {
    asio::post(io_, [this, url = std::move(url), headers = std::move(headers)]() mutable {
        // A second answer, or one that comes after the engine finished, is ignored, so it cannot
        // replace a running connection.
        if (phase_ == Phase::AwaitingCredentials) begin_attempt(std::move(url), std::move(headers));
    });
}

void Engine::skip_attempt(Ending why) {
    asio::post(io_, [this, why = std::move(why)] {
        if (phase_ != Phase::AwaitingCredentials) return;
        phase_ = Phase::Connecting;
        on_ended(why);
    });
}

void Engine::send(std::string text) {
    asio::post(io_, [this, text = std::move(text)]() mutable {
        if (phase_ == Phase::Done) return;
        if (phase_ == Phase::Open) {
            connection_->send(std::move(text));
        } else if (opened_once_) {
            listener_.dropped(std::move(text));
        } else {
            // Kept across failed attempts until on_opened sends them in order or finish clears
            // them.
            pending_.push_back(std::move(text));
        }
    });
}

void Engine::stop() {
    // Only the first call posts the handler. The flag is visible at once, so a connection that
    // ends before the handler runs is already treated as stopped and gets no retry.
    if (stop_requested_.exchange(true)) return;
    asio::post(io_, [this] {
        switch (phase_) {
            case Phase::Connecting:
            case Phase::Open:
                connection_->close();  // its end arrives through on_ended
                break;
            case Phase::Idle:
            case Phase::AwaitingCredentials:
            case Phase::Waiting:
                retry_timer_.cancel();
                finish({Ending::Kind::Stopped, 0, {}});
                break;
            case Phase::Done:
                break;
        }
    });
}

void Engine::join() {
    std::lock_guard lock(join_mutex_);
    // A thread cannot join itself, hence the id check; under the lock, a second caller finds the
    // thread no longer joinable.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

bool Engine::running_on_network_thread() const { return thread_.get_id() == std::this_thread::get_id(); }

void Engine::ask_credentials() {
    phase_ = Phase::AwaitingCredentials;
    listener_.credentials_needed(renewing_);
}

// A refused access token may have been revoked, or the device's clock runs behind the
// server's: one attempt on a renewed token, whatever its local expiry says.
bool Engine::renews_after(const Ending& ending) const {
    return ending.kind == Ending::Kind::Refused && ending.code == 401 && renewal_left_ && !stop_requested_;
}

void Engine::begin_attempt(std::string url, std::vector<Header> headers) {
    // Cleared only when an attempt begins, so skip_attempt leaves a requested renewal standing for
    // the next credentials_needed.
    renewing_ = false;
    Address address;
    try {
        address = parse_address(url);
    } catch (const std::invalid_argument& e) {
        // A malformed address stays malformed: no point in trying again.
        return finish({Ending::Kind::Failed, 0, e.what()});
    }
    asio::ssl::context* tls = nullptr;
    if (address.secure) {
        try {
            tls = &tls_context();
        } catch (const std::exception& e) {
            phase_ = Phase::Connecting;
            return on_ended({Ending::Kind::Failed, 0, std::string("TLS set-up failed: ") + e.what()});
        }
    }
    phase_ = Phase::Connecting;
    ConnectionHooks hooks;
    hooks.opened = [this] { on_opened(); };
    hooks.message = [this](std::string&& text) { listener_.message(std::move(text)); };
    hooks.ended = [this](Ending ending) { on_ended(ending); };
    connection_ = make_connection(io_, tls, std::move(address), std::move(headers), options_.ping_interval,
                                  options_.handshake_timeout, std::move(hooks));
    connection_->open();
}

void Engine::on_opened() {
    phase_ = Phase::Open;
    opened_once_ = true;
    renewal_left_ = true;
    backoff_.reset();
    listener_.opened();
    // A frame the listener sends from within opened() is posted, so it follows these older ones.
    while (!pending_.empty()) {
        connection_->send(std::move(pending_.front()));
        pending_.pop_front();
    }
}

void Engine::on_ended(const Ending& ending) {
    connection_.reset();
    if (phase_ == Phase::Done) return;
    // Must come before ends_for_good, which counts 401 as final. The first 401 asks again without
    // back-off; another before any open finds renewal_left_ false and finishes.
    if (renews_after(ending)) {
        renewal_left_ = false;
        renewing_ = true;
        phase_ = Phase::Waiting;
        listener_.ended(ending, true);
        return ask_credentials();
    }
    if (stop_requested_ || ends_for_good(ending, options_.final_close_codes)) return finish(ending);
    phase_ = Phase::Waiting;
    listener_.ended(ending, true);
    retry_timer_.expires_after(backoff_.next());
    retry_timer_.async_wait([this](boost::system::error_code ec) {
        if (ec || phase_ != Phase::Waiting) return;
        ask_credentials();
    });
}

void Engine::finish(const Ending& ending) {
    if (phase_ == Phase::Done) return;
    phase_ = Phase::Done;
    pending_.clear();
    listener_.ended(ending, false);
    // Nothing of a finished engine may run any more: whatever is still queued is dropped
    // with the io context, so no stalled operation keeps the thread alive.
    work_.reset();
    io_.stop();
}

asio::ssl::context& Engine::tls_context() {
    if (!tls_) {
        auto context = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
        context->set_verify_mode(asio::ssl::verify_peer);
        if (options_.ca_bundle.empty()) {
            context->set_default_verify_paths();
        } else {
            context->load_verify_file(options_.ca_bundle);
        }
        // Stored only when fully set up: if loading the bundle throws, tls_ stays empty and the
        // next wss attempt builds it anew.
        tls_ = std::move(context);
    }
    return *tls_;
}

}  // namespace quorv::core::ws
