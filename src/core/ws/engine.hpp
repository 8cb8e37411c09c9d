#pragma once
// A websocket client that keeps one connection open until it is stopped.
//
// Plain C++: the engine runs its own network thread and never calls into Python. Before
// each attempt it asks its listener for the address and header fields (the listener
// answers with connect(), from any thread), so credentials are fresh at every attempt.
// A lost or failed connection is tried again after a back-off (see EngineOptions); a stop,
// a server close with a final code, or a refused upgrade (401, 403, 404) ends the engine.
// A 401 is first answered once with an attempt on a renewed access token.
//
// Frames sent before the first connection opens wait for it. Once a connection has been
// open, a frame sent while none is open is dropped: it was meant for a moment of the
// conversation that a later connection does not continue.
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/ws/backoff.hpp"
#include "core/ws/connection.hpp"
#include "core/ws/ending.hpp"

namespace quorv::core::ws {

struct EngineOptions {
    std::chrono::milliseconds ping_interval{30000};
    std::vector<int> final_close_codes{1000};  // server close codes after which nobody reconnects
    std::string ca_bundle;                      // for wss; empty: the system's default store
    // Reconnection delays: the first, doubling up to the cap (and never above the ping
    // interval), each shortened by a random part of up to `retry_jitter` of it.
    std::chrono::milliseconds first_retry{1000};
    std::chrono::milliseconds retry_cap{4000};
    double retry_jitter = 0.5;
    // The longest an opening (resolve, connect, TLS, upgrade) or a closing handshake may take.
    std::chrono::milliseconds handshake_timeout{10000};
};

// Called on the network thread, one call at a time. The listener must outlive the engine's
// thread (join() before destroying it).
class EngineListener {
public:
    virtual ~EngineListener() = default;
    // An attempt is due: answer with Engine::connect(), Engine::skip_attempt() or Engine::stop().
    // `renew`: the server refused the access token of the last attempt; this one needs a new one.
    virtual void credentials_needed(bool renew) = 0;
    virtual void opened() = 0;
    virtual void message(std::string&& text) = 0;
    // A frame sent while no connection was open, after one had been: it is not sent.
    virtual void dropped(std::string&& text) = 0;
    // A connection attempt or an open connection ended; after `retrying` false nothing follows.
    virtual void ended(const Ending& ending, bool retrying) = 0;
};

class Engine {
public:
    Engine(EngineOptions options, EngineListener& listener);
    ~Engine();  // stops and joins
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Starts the network thread, which asks for credentials at once. Call once.
    void start();
    // The address and header fields of the attempt asked for. Any thread.
    void connect(std::string url, std::vector<Header> headers);
    // No attempt can be made now: the attempt asked for ends as `why` says, and the engine
    // goes on as after any such ending (a renewal asked for is asked for again). Any thread.
    void skip_attempt(Ending why);
    // Sends one text frame on the open connection; before the first connection opens it waits
    // for it, afterwards a frame sent while none is open is dropped (see the listener).
    void send(std::string text);
    // Closes the connection (close code 1000) and ends the engine. Returns at once; any thread.
    void stop();
    // Waits for the network thread to end. Not from the network thread itself.
    void join();
    [[nodiscard]] bool running_on_network_thread() const;

private:
    enum class Phase { Idle, AwaitingCredentials, Connecting, Open, Waiting, Done };

    void ask_credentials();
    bool renews_after(const Ending& ending) const;
    void begin_attempt(std::string url, std::vector<Header> headers);
    void on_opened();
    void on_ended(const Ending& ending);
    void finish(const Ending& ending);
    boost::asio::ssl::context& tls_context();

    EngineOptions options_;
    EngineListener& listener_;
    // Before the io context: operations it still holds when it is destroyed use it.
    std::unique_ptr<boost::asio::ssl::context> tls_;
    boost::asio::io_context io_;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
    boost::asio::steady_timer retry_timer_;
    std::shared_ptr<Connection> connection_;
    std::deque<std::string> pending_;
    Backoff backoff_;
    Phase phase_ = Phase::Idle;
    bool opened_once_ = false;
    bool renewal_left_ = true;  // one renewed attempt after a 401, again after each open
    bool renewing_ = false;     // the next attempt's credentials must carry a renewed token
    std::atomic<bool> stop_requested_{false};
    std::thread thread_;
    std::mutex join_mutex_;
};

}  // namespace quorv::core::ws
