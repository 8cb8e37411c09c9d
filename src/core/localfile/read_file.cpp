#include "core/localfile/read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cerrno>

#include "core/localfile/file_error.hpp"
#include "core/localfile/unique_fd.hpp"

namespace quorv::core::localfile {

namespace {

// O_NONBLOCK: opening a FIFO does not wait for a writer; a regular file reads as usual.
UniqueFd open_regular_file(const std::filesystem::path& path, std::size_t max_bytes) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) throw FileError(errno, "open", path);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw FileError(errno, "fstat", path);
    if (S_ISDIR(info.st_mode)) throw FileError(EISDIR, "read", path);
    if (!S_ISREG(info.st_mode)) throw FileError(EINVAL, "read", path);
    if (static_cast<std::uintmax_t>(info.st_size) > max_bytes) throw FileError(EFBIG, "read", path);
    return fd;
}

}  // namespace

std::string read_whole_file(const std::filesystem::path& path, std::size_t max_bytes) {
    const UniqueFd fd = open_regular_file(path, max_bytes);
    std::string content;
    std::array<char, 16384> chunk{};
    for (;;) {
        const ssize_t count = ::read(fd.get(), chunk.data(), chunk.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            throw FileError(errno, "read", path);
        }
        if (count == 0) return content;
        content.append(chunk.data(), static_cast<std::size_t>(count));
        // A file that grows while it is read is held to the same limit.
        if (content.size() > max_bytes) throw FileError(EFBIG, "read", path);
    }
}

}  // namespace quorv::core::localfile
