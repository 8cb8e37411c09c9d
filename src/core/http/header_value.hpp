#pragma once
// Header values that reach the server exactly as given.
#include <string_view>

namespace quorv::core::http {

// One or more visible ASCII characters, with spaces only between them. libcurl drops a field
// whose value is empty or blank, HTTP takes the blanks around a value off, and each server
// reads the bytes outside ASCII its own way.
bool is_sendable_header_value(std::string_view value);

}  // namespace quorv::core::http
