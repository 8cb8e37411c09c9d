/*
 * Keeps a file's old content reachable under a second name while a replacement is made. set_aside
 * starts the sequence; afterwards put_back restores the old content, or drop_aside discards it.
 */
#include "core/localfile/aside_file.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/localfile/file_error.hpp"

namespace quorv::core::localfile {

namespace {

// What link() answers where the file system has no hard links.
bool links_not_taken(int error_number) {
    return error_number == EPERM || error_number == EOPNOTSUPP || error_number == ENOTSUP ||
           error_number == EXDEV;
}

void rename_onto(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) throw FileError(errno, "rename", from, to);
}

}  // namespace

bool set_aside(const std::filesystem::path& file, const std::filesystem::path& aside) {
    // link never replaces an existing name, so an earlier aside would make it fail with EEXIST.
    drop_aside(aside);
    if (::link(file.c_str(), aside.c_str()) == 0) return true;
    const int error_number = errno;
    if (error_number == ENOENT) return false;
    if (!links_not_taken(error_number)) throw FileError(error_number, "link", file, aside);
    // From here until a new file is written or put_back runs, nothing has the name `file`.
    rename_onto(file, aside);
    return true;
}

// rename replaces an existing `file` in one step. If both names are still hard links to the same
// file, POSIX rename succeeds without doing anything, and `aside` remains.
void put_back(const std::filesystem::path& aside, const std::filesystem::path& file) { rename_onto(aside, file); }

void drop_aside(const std::filesystem::path& aside) {
    if (::unlink(aside.c_str()) != 0 && errno != ENOENT) throw FileError(errno, "unlink", aside);
}

}  // namespace quorv::core::localfile
