#pragma once
// A one-thread HTTP server on 127.0.0.1 for the client tests: it answers every connection
// the way the test asks and keeps the raw requests it read. "{port}" in an answer stands
// for the server's own port.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorv::core::http::testing {

// Answer: send the answer at once. Silent: read the request, never answer. Close: read the
// request and hang up. Trickle: send the head at once, then the body in small pieces,
// 300 ms apart. Late: read the request, send the answer 1.5 s later.
enum class Behaviour { Answer, Silent, Close, Trickle, Late };

class LocalServer {
public:
    explicit LocalServer(Behaviour behaviour, std::string answer = {});
    // Answers the n-th connection with answers[n], the connections after the last with the last.
    explicit LocalServer(std::vector<std::string> answers);
    LocalServer(Behaviour behaviour, std::vector<std::string> answers);
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] std::string url(const std::string& path = "/") const;
    [[nodiscard]] std::vector<std::string> requests() const;

private:
    void serve();
    std::string read_request(int fd);

    Behaviour behaviour_;
    std::vector<std::string> answers_;
    int listen_fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// A complete HTTP/1.1 answer with a Content-Length.
std::string http_answer(int status, const std::string& body, const std::string& extra_headers = {});

// `text` with every "{port}" replaced by `port`.
std::string with_port(std::string text, int port);

// A port on 127.0.0.1 with nothing listening.
int closed_port();

}  // namespace quorv::core::http::testing
