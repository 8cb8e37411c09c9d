#pragma once
// Finding a program on a search path, as a shell would, without running a shell.
#include <optional>
#include <string>
#include <string_view>

namespace quorv::core::launch {

// The first "<dir>/<name>" of the colon-separated `search_path` that is a regular file this
// process may execute. Empty entries are skipped (they would mean the working directory).
// `name` is a bare program name; one holding "/" is never looked up.
std::optional<std::string> find_program(std::string_view name, std::string_view search_path);

// The search path of this process: PATH, or the system's default path when PATH is unset.
std::string process_search_path();

}  // namespace quorv::core::launch
