#include "core/localfile/directories.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "core/localfile/file_error.hpp"

namespace quorv::core::localfile {

namespace {

bool names_a_directory(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// mkdir that accepts an existing directory; returns the errno of a real failure, or 0.
int make_one(const std::filesystem::path& dir) {
    if (::mkdir(dir.c_str(), 0777) == 0) return 0;
    const int error_number = errno;
    if (error_number == EEXIST && names_a_directory(dir)) return 0;
    return error_number;
}

}  // namespace

void make_directories(const std::filesystem::path& dir) {
    if (dir.empty()) return;
    int error_number = make_one(dir);
    if (error_number == ENOENT) {
        // Parents first, then this one again: the same order as a recursive mkdir -p.
        const std::filesystem::path parent = dir.parent_path();
        if (!parent.empty() && parent != dir) {
            make_directories(parent);
            error_number = make_one(dir);
        }
    }
    if (error_number != 0) throw FileError(error_number, "mkdir", dir);
}

}  // namespace quorv::core::localfile
