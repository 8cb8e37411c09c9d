/*
 * Looks up a bare program name along a colon-separated search path and answers with the first
 * match, or supplies the process's own search path for such a lookup.
 */
#include "core/launch/program_search.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace quorv::core::launch {

namespace {

bool is_executable_file(const std::string& path) {
    struct stat info {};
    // The regular-file test is needed because a directory with search permission also passes
    // access with X_OK.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::string> find_program(std::string_view name, std::string_view search_path) {
    if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
    while (true) {
        const auto colon = search_path.find(':');
        // Without a further colon, substr takes all that is left. For "vi" in "/bin::/opt/" the
        // candidates are "/bin/vi" and "/opt/vi".
        const std::string_view dir = search_path.substr(0, colon);
        if (!dir.empty()) {
            std::string candidate(dir);
            if (candidate.back() != '/') candidate += '/';
            candidate += name;
            if (is_executable_file(candidate)) return candidate;
        }
        if (colon == std::string_view::npos) return std::nullopt;
        search_path.remove_prefix(colon + 1);
    }
}

std::string process_search_path() {
    if (const char* path = std::getenv("PATH")) return path;
    // The size confstr reports counts the terminating null, which the final resize cuts off.
    const std::size_t size = confstr(_CS_PATH, nullptr, 0);
    if (size == 0) return "/bin:/usr/bin";
    std::string value(size, '\0');
    confstr(_CS_PATH, value.data(), size);
    value.resize(size - 1);
    return value;
}

}  // namespace quorv::core::launch
