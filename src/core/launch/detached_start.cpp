/*
 * Launches a program through posix_spawn and returns without waiting for its end.
 * start_gui_program builds the cleaned environment and hands it to start_detached, which turns
 * arguments and environment into null-terminated pointer arrays, redirects the output streams and
 * spawns. After a successful spawn a detached thread collects the child's exit status. Failures
 * come back as error codes in the generic category.
 */
#include "core/launch/detached_start.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

namespace quorv::core::launch {

namespace {

// posix_spawn's file actions, released on every path.
class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
};

// The pointers borrow the strings' own buffers, so `texts` must outlive the result and stay
// unchanged while it is used. Two strings give three entries, the last being the null that ends
// the array for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    out.reserve(texts.size() + 1);
    for (std::string& text : texts) out.push_back(text.data());
    out.push_back(nullptr);
    return out;
}

// Without a waitpid the ended child would stay a zombie as long as this process runs. A wait
// interrupted by a signal is repeated.
void reap_in_background(pid_t child) {
    std::thread([child] {
        while (waitpid(child, nullptr, 0) == -1 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace

std::error_code start_detached(const std::string& program, const std::vector<std::string>& arguments,
                               const Environment& env) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> entries;
    entries.reserve(env.size());
    for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
    // Taken only once both vectors are complete, since a later push_back could move the strings
    // and leave the pointers dangling.
    std::vector<char*> argv_ptrs = pointers(argv);
    std::vector<char*> env_ptrs = pointers(entries);

    FileActions actions;
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        if (int rc = posix_spawn_file_actions_addopen(actions.get(), fd, "/dev/null", O_WRONLY, 0); rc != 0) {
            return {rc, std::generic_category()};
        }
    }
    pid_t child = 0;
    // posix_spawn returns the error number itself, so errno is not read, and it takes `program` as
    // a path without searching PATH.
    const int rc = posix_spawn(&child, program.c_str(), actions.get(), nullptr, argv_ptrs.data(), env_ptrs.data());
    if (rc != 0) {
        // glibc reports a failed exec here after reaping the child itself.
        return {rc, std::generic_category()};
    }
    reap_in_background(child);
    return {};
}

std::error_code start_gui_program(const std::string& program, const std::vector<std::string>& arguments) {
    return start_detached(program, arguments, clean_env_for_external_gui(process_environment(), user_home_directory()));
}

}  // namespace quorv::core::launch
