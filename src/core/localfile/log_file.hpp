#pragma once
// The log file: appended to while the game runs, emptied at each start. A symbolic link at
// its name is never followed, so a link planted there cannot send the log into the file it
// points at.
#include <filesystem>
#include <string_view>

#include "core/localfile/unique_fd.hpp"

namespace quorv::core::localfile {

// Whether something that is neither a regular file nor a symbolic link (a FIFO, a directory,
// a device, a socket) has the name: the log does not go there.
bool names_something_else(const std::filesystem::path& path);

// Opens the log for appending, and creates it (0666 less the umask) when absent. A symbolic
// link in its place is removed first and a new file begun; the link's target is left as it
// is. Anything else that is not a regular file is refused (EINVAL) without waiting on it.
// Throws FileError.
UniqueFd open_log_for_append(const std::filesystem::path& path);

// Empties the log and writes `first_line` into it, when a regular file has the name; a link,
// anything else or nothing there is left as it is, and so is a file that cannot be opened (a
// read-only or immutable one). A file that cannot be emptied (an append-only one) keeps what
// it holds and gets the line after it. Like any line of the log, the text is lost when it
// cannot be written (a full disk). Never fails: the log is no reason to stop.
void restart_log(const std::filesystem::path& path, std::string_view first_line) noexcept;

}  // namespace quorv::core::localfile
