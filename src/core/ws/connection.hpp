#pragma once
// One websocket connection over Boost.Beast: connect, upgrade with our header fields, read
// text frames, write queued frames one at a time, ping on an interval and give up when a
// whole interval passes without a word from the server. Runs on the engine's io thread;
// every call must be made there.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ws/address.hpp"
#include "core/ws/ending.hpp"

namespace quorv::core::ws {

struct Header {
    std::string name;
    std::string value;
};

struct ConnectionHooks {
    std::function<void()> opened;
    std::function<void(std::string&&)> message;
    std::function<void(Ending)> ended;  // exactly once, after which no hook is called
};

class Connection {
public:
    virtual ~Connection() = default;
    // Resolves, connects, runs TLS for wss and the upgrade; `opened` or `ended` follows.
    virtual void open() = 0;
    // Queues one text frame; only after `opened`.
    virtual void send(std::string text) = 0;
    // Ends the connection: a close frame (1000) when it is open, else it is abandoned.
    // `ended` follows with Ending::Kind::Stopped.
    virtual void close() = 0;
};

// `tls` is used for wss addresses and must outlive the connection. `handshake_timeout`
// bounds the whole opening (resolve, connect, TLS, upgrade) and the closing handshake; it is
// apart from the ping interval, which only watches an open connection.
std::shared_ptr<Connection> make_connection(boost::asio::io_context& io, boost::asio::ssl::context* tls,
                                            Address address, std::vector<Header> headers,
                                            std::chrono::milliseconds ping_interval,
                                            std::chrono::milliseconds handshake_timeout, ConnectionHooks hooks);

}  // namespace quorv::core::ws
