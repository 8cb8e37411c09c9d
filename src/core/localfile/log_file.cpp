#include "core/localfile/log_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "core/localfile/file_error.hpp"
#include "core/localfile/write_all.hpp"

namespace quorv::core::localfile {

namespace {

// O_NOFOLLOW: a link at the name fails with ELOOP instead of being followed. O_NONBLOCK: a FIFO
// without a reader fails with ENXIO instead of holding the caller.
constexpr int kAppendNoFollow = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

bool is_link(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool is_regular(const UniqueFd& fd, const std::filesystem::path& path) {
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw FileError(errno, "fstat", path);
    return S_ISREG(info.st_mode);
}

}  // namespace

bool names_something_else(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode);
}

UniqueFd open_log_for_append(const std::filesystem::path& path) {
    UniqueFd fd(::open(path.c_str(), kAppendNoFollow | O_CREAT, 0666));
    int error_number = fd ? 0 : errno;
    if (error_number == ELOOP && is_link(path)) {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) throw FileError(errno, "unlink", path);
        // O_EXCL: a link planted again in the meantime is not followed either.
        fd = UniqueFd(::open(path.c_str(), kAppendNoFollow | O_CREAT | O_EXCL, 0666));
        error_number = fd ? 0 : errno;
    }
    if (!fd) throw FileError(error_number, "open", path);
    if (!is_regular(fd, path)) throw FileError(EINVAL, "open", path);
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) throw FileError(errno, "fcntl", path);
    return fd;
}

void restart_log(const std::filesystem::path& path, std::string_view first_line) noexcept {
    const UniqueFd fd(::open(path.c_str(), kAppendNoFollow));
    if (!fd) return;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    static_cast<void>(::ftruncate(fd.get(), 0));
    static_cast<void>(write_all(fd.get(), first_line));
}

}  // namespace quorv::core::localfile
