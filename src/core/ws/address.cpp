/*
 * Splits websocket addresses into the parts a connection needs and builds such addresses from a
 * base and a path. parse_address cuts off the scheme, then the authority, then the tail, and
 * throws at the first part it cannot accept. The two builders only edit text and reject nothing,
 * so a bad base shows up when its result is parsed.
 */
#include "core/ws/address.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace quorv::core::ws {

namespace {

// The unsigned char matters: std::tolower is undefined for negative values other than EOF.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// The limit of five digits keeps std::stoi within int; the range check then refuses 0 and 65536.
bool valid_port(std::string_view port) {
    if (port.empty() || port.size() > 5) return false;
    if (!std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); })) return false;
    const int value = std::stoi(std::string(port));
    return value > 0 && value <= 65535;
}

}  // namespace

Address parse_address(std::string_view url) {
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) throw std::invalid_argument("not a websocket address");
    const std::string scheme = lower(url.substr(0, scheme_end));
    Address address;
    if (scheme == "wss") {
        address.secure = true;
    } else if (scheme != "ws") {
        throw std::invalid_argument("not a websocket scheme: " + scheme);
    }
    std::string_view rest = url.substr(scheme_end + 3);
    const auto authority_end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authority_end);
    std::string_view tail = authority_end == std::string_view::npos ? std::string_view() : rest.substr(authority_end);
    if (authority.find('@') != std::string_view::npos) throw std::invalid_argument("user information in a websocket address");

    std::string_view host;
    std::string_view port;
    // Brackets are handled first, because the colons inside an IPv6 literal would be taken for the
    // one before a port.
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) throw std::invalid_argument("unclosed IPv6 literal");
        host = authority.substr(1, close - 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') throw std::invalid_argument("bad text after an IPv6 literal");
            port = after.substr(1);
            if (!valid_port(port)) throw std::invalid_argument("bad port");
        }
    } else {
        const auto colon = authority.rfind(':');
        host = authority.substr(0, colon);
        // A colon with nothing after it throws, so an empty port below means that the address
        // named none.
        if (colon != std::string_view::npos) {
            port = authority.substr(colon + 1);
            if (!valid_port(port)) throw std::invalid_argument("bad port");
        }
    }
    if (host.empty()) throw std::invalid_argument("no host in the websocket address");

    const std::string default_port = address.secure ? "443" : "80";
    address.host = std::string(host);
    address.port = port.empty() ? default_port : std::string(port);
    // A fragment is not part of a request, so it is cut off; without one, npos keeps the whole
    // tail.
    const auto fragment = tail.find('#');
    address.target = std::string(tail.substr(0, fragment));
    if (address.target.empty() || address.target.front() == '?') address.target = "/" + address.target;
    // The check for an empty host has already ruled out an empty authority, so front() is valid.
    const std::string shown_host = authority.front() == '[' ? "[" + address.host + "]" : address.host;
    address.host_field = address.port == default_port ? shown_host : shown_host + ":" + address.port;
    return address;
}

std::string socket_base_from_api_base(std::string_view api_base) {
    std::string base(api_base);
    const auto scheme_end = base.find("://");
    if (scheme_end != std::string::npos) {
        const std::string scheme = lower(std::string_view(base).substr(0, scheme_end));
        if (scheme == "https") base.replace(0, scheme_end, "wss");
        if (scheme == "http") base.replace(0, scheme_end, "ws");
    }
    while (!base.empty() && base.back() == '/') base.pop_back();
    // The slashes had to go first, or "/api/" would not match here.
    if (base.size() >= 4 && base.compare(base.size() - 4, 4, "/api") == 0) base.resize(base.size() - 4);
    return base;
}

std::string join_address(std::string_view base, std::string_view path) {
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    return std::string(base) + "/" + std::string(path);
}

}  // namespace quorv::core::ws
