/*
 * A small HTTP server for tests that runs on its own thread and serves one connection at a time.
 * Each connection is read as one request, recorded, answered as the Behaviour says and closed. The
 * mutex guards the recorded requests, which the test reads while the thread adds to them. Waits
 * are cut into short steps that check stopping_, so the destructor can join the thread soon.
 */
#include "local_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace quorv::core::http::testing {

namespace {

// Binding to port 0 lets the system pick a free port, which getsockname then reads back. The
// caller owns the returned socket.
int bound_socket(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) throw std::runtime_error("bind failed");
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

// A hang-up counts as readable too, so the recv that follows returns at once; a poll error counts
// as not readable.
bool readable(int fd, int timeout_ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeout_ms) > 0;
}

}  // namespace

LocalServer::LocalServer(Behaviour behaviour, std::string answer)
    : LocalServer(behaviour, std::vector<std::string>{std::move(answer)}) {}

LocalServer::LocalServer(std::vector<std::string> answers) : LocalServer(Behaviour::Answer, std::move(answers)) {}

LocalServer::LocalServer(Behaviour behaviour, std::vector<std::string> answers)
    : behaviour_(behaviour), answers_(std::move(answers)) {
    // The port must be known before {port} is replaced, and the answers must be final before the
    // thread starts, as serve reads them without a lock.
    listen_fd_ = bound_socket(port_);
    for (std::string& answer : answers_) answer = with_port(std::move(answer), port_);
    ::listen(listen_fd_, 8);
    thread_ = std::thread([this] { serve(); });
}

LocalServer::~LocalServer() {
    stopping_ = true;
    // The socket is closed after the join, so the thread never polls a closed descriptor.
    thread_.join();
    ::close(listen_fd_);
}

std::string LocalServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LocalServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::string LocalServer::read_request(int fd) {
    std::string data;
    char buffer[4096];
    size_t header_end = std::string::npos;
    size_t wanted = 0;
    // Two seconds without data end the read, and what has arrived is returned.
    while (!stopping_ && readable(fd, 2000)) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        data.append(buffer, static_cast<size_t>(n));
        if (header_end == std::string::npos && (header_end = data.find("\r\n\r\n")) != std::string::npos) {
            auto at = data.find("Content-Length: ");
            // A match beyond the header end belongs to the body and is ignored. Without the header
            // the request ends at the blank line.
            size_t length = at == std::string::npos || at > header_end ? 0 : std::stoul(data.substr(at + 16));
            wanted = header_end + 4 + length;
        }
        if (header_end != std::string::npos && data.size() >= wanted) break;
    }
    return data;
}

void LocalServer::serve() {
    while (!stopping_) {
        // Wakes every 50 ms to look at stopping_.
        if (!readable(listen_fd_, 50)) continue;
        int fd = ::accept(listen_fd_, nullptr, nullptr);
        if (fd < 0) continue;
        std::string request = read_request(fd);
        size_t served = 0;
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
            served = requests_.size() - 1;
        }
        // The last answer repeats: with two answers, the third request gets index min(2, 1) = 1.
        // The list must not be empty.
        const std::string& answer = answers_[std::min(served, answers_.size() - 1)];
        if (behaviour_ == Behaviour::Late) {
            const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
            while (!stopping_ && std::chrono::steady_clock::now() < due) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        // Close matches no branch and goes straight to the close below. MSG_NOSIGNAL keeps a
        // client that has given up from killing the test process with SIGPIPE.
        if (behaviour_ == Behaviour::Answer || behaviour_ == Behaviour::Late) {
            ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
        } else if (behaviour_ == Behaviour::Trickle) {
            // The head goes out at once; only the body is sent in pieces of 8 bytes.
            size_t at = answer.find("\r\n\r\n") + 4;
            ::send(fd, answer.data(), at, MSG_NOSIGNAL);
            for (; at < answer.size() && !stopping_; at += 8) {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                ::send(fd, answer.data() + at, std::min<size_t>(8, answer.size() - at), MSG_NOSIGNAL);
            }
        } else if (behaviour_ == Behaviour::Silent) {
            while (!stopping_) readable(fd, 50);
        }
        ::close(fd);
    }
}

// Each line in extra_headers must bring its own line end.
std::string http_answer(int status, const std::string& body, const std::string& extra_headers) {
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extra_headers + "\r\n" + body;
}

// Used on finished answers, so {port} belongs in headers: in a body it would upset the
// Content-Length already counted.
std::string with_port(std::string text, int port) {
    constexpr std::string_view kPort = "{port}";
    for (auto at = text.find(kPort); at != std::string::npos; at = text.find(kPort, at)) {
        text.replace(at, kPort.size(), std::to_string(port));
    }
    return text;
}

// The socket is bound but never listens, and closing it frees a port that was unused a moment ago.
int closed_port() {
    int port = 0;
    int fd = bound_socket(port);
    ::close(fd);
    return port;
}

}  // namespace quorv::core::http::testing
