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

}  // namespace quorv::core::ws
