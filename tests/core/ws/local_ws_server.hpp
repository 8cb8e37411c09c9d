#pragma once
// A small websocket server on 127.0.0.1 for the engine tests, over TLS when given a server
// context. Each accepted connection follows the next planned behaviour (the last one repeats).
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

namespace quorv::test {

struct Behaviour {
    enum class Kind {
        Echo,     // accept the upgrade, send the greetings, echo every text frame
        Refuse,   // answer the upgrade with `code`
        Silent,   // accept the upgrade, then read nothing (no pong ever comes back)
        Stall,    // accept the TCP connection and never answer the upgrade
        Close,    // accept the upgrade, then close with `code` and `reason` (and close_notify over TLS)
        CloseAndCut,  // accept the upgrade, send a close frame, read the answer, then cut the
                      // TCP connection: over TLS, no close_notify
        Drop,     // accept the upgrade, send the greetings, then cut the TCP connection
        CloseAndSilent,  // accept the upgrade, send a close frame, then neither read nor end the
                         // connection: no answer to anything, no TCP end
    };
    Behaviour(Kind kind_ = Kind::Echo, int code_ = 0, std::string reason_ = {}, std::vector<std::string> greetings_ = {})
        : kind(kind_), code(code_), reason(std::move(reason_)), greetings(std::move(greetings_)) {}
    Kind kind;
    int code;
    std::string reason;
    std::vector<std::string> greetings;
};

struct SeenUpgrade {
    std::string target;
    std::map<std::string, std::string> headers;  // lower-case names
};

class LocalWsServer {
public:
    // `tls`, when given, must outlive the server.
    explicit LocalWsServer(std::vector<Behaviour> plan, boost::asio::ssl::context* tls = nullptr);
    ~LocalWsServer();

    [[nodiscard]] std::string url(const std::string& path) const;
    [[nodiscard]] int connections() const;
    [[nodiscard]] std::vector<SeenUpgrade> upgrades() const;
    // Text frames echoed so far, and the close code of the client's close frames.
    [[nodiscard]] std::vector<std::string> received() const;
    [[nodiscard]] std::vector<int> client_close_codes() const;
    // Waits until `count` connections were accepted.
    bool wait_connections(int count, std::chrono::milliseconds timeout) const;

private:
    void accept_loop();
    void serve(boost::asio::ip::tcp::socket socket, const Behaviour& behaviour);
    template <typename Stream>
    void serve_upgrade(Stream& stream, const Behaviour& behaviour);
    void wait_stopping();

    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::ssl::context* tls_;
    unsigned short port_ = 0;
    std::vector<Behaviour> plan_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    int accepted_ = 0;
    std::vector<SeenUpgrade> upgrades_;
    std::vector<std::string> received_;
    std::vector<int> close_codes_;
    std::vector<int> open_fds_;
    std::vector<std::thread> workers_;
    std::thread acceptor_thread_;
};

}  // namespace quorv::test
