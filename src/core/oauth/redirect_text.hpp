#pragma once
// Texts of sign-in redirect addresses.
#include <string>
#include <string_view>

namespace quorv::core::oauth {

// The address up to its first "?" or "#": what may be logged of a redirect, whose query
// carries codes, states and tickets.
std::string_view address_without_query(std::string_view address);

// The labels of a domain in reverse order: "apps.example.com" -> "com.example.apps".
std::string reversed_domain(std::string_view domain);

// The custom scheme a client id of the form "<id>.<domain>" redirects to: the reversed
// domain, a dot, and the client id with every "." + domain taken out.
std::string reversed_client_id(std::string_view client_id, std::string_view domain);

}  // namespace quorv::core::oauth
