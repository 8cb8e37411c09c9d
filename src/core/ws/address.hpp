#pragma once
// A websocket address split into what a connection needs.
#include <string>
#include <string_view>

namespace quorv::core::ws {

struct Address {
    bool secure = false;   // wss: TLS under the websocket
    std::string host;      // without brackets for an IPv6 literal
    std::string port;      // the default port of the scheme when the address names none
    std::string target;    // path and query, "/" at least
    std::string host_field;  // the Host header: host, with ":port" when it is not the default
};

// Splits "ws://host[:port][/path][?query]" or "wss://...". Throws std::invalid_argument
// for another scheme, an empty host, a bad port, or user information in the address.
Address parse_address(std::string_view url);

// The socket base that goes with a REST base address: http becomes ws, https wss, and a
// final "/api" (with or without a slash after it) is dropped. Other schemes stay as given.
std::string socket_base_from_api_base(std::string_view api_base);

// base + path, with the slashes at the seam folded into one.
std::string join_address(std::string_view base, std::string_view path);

}  // namespace quorv::core::ws
