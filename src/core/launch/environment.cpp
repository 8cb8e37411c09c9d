/*
 * Builds the environment handed to an outside graphical program. process_environment copies the
 * process's variables into a list of pairs, and clean_env_for_external_gui filters such a list by
 * kRemoved and then fills in a missing PATH or HOME. The home directory comes from the user
 * database, not from the HOME variable.
 */
#include "core/launch/environment.hpp"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string_view>

extern char** environ;

namespace quorv::core::launch {

namespace {

constexpr std::array<std::string_view, 10> kRemoved{
    // dynamic loader
    "LD_LIBRARY_PATH", "LD_PRELOAD", "LD_ASSUME_KERNEL", "LD_AUDIT", "LD_DEBUG",
    // GTK, GIO, type libraries, pixbuf loaders
    "GIO_EXTRA_MODULES", "GTK_PATH", "GI_TYPELIB_PATH", "GDK_PIXBUF_MODULE_FILE", "GDK_PIXBUF_MODULEDIR"};

}  // namespace

Environment process_environment() {
    Environment env;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        std::string_view text(*entry);
        // The first "=" splits the entry, so "A=b=c" becomes A with the value "b=c"; an entry
        // without one is dropped.
        const auto equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        env.emplace_back(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
    return env;
}

std::string user_home_directory() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when it knows no limit, hence the fallback size.
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    // No matching user is not an error for getpwuid_r: it returns 0 and leaves `found` null. The
    // strings of the entry lie in `buffer`, so the result has to be a copy.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return {};
    return found->pw_dir != nullptr ? std::string(found->pw_dir) : std::string();
}

const std::string* find_variable(const Environment& env, const std::string& name) {
    // With duplicate names the first one wins.
    auto it = std::find_if(env.begin(), env.end(), [&name](const auto& pair) { return pair.first == name; });
    return it == env.end() ? nullptr : &it->second;
}

Environment clean_env_for_external_gui(Environment env, const std::string& home) {
    std::erase_if(env, [](const auto& pair) {
        return std::find(kRemoved.begin(), kRemoved.end(), pair.first) != kRemoved.end();
    });
    if (find_variable(env, "PATH") == nullptr) env.emplace_back("PATH", "/usr/bin:/bin");
    if (find_variable(env, "HOME") == nullptr) env.emplace_back("HOME", home);
    return env;
}

}  // namespace quorv::core::launch
