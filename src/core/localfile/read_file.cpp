#include "core/localfile/read_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "core/localfile/file_error.hpp"
#include "core/localfile/unique_fd.hpp"

namespace quorv::core::localfile {

std::string read_whole_file(const std::filesystem::path& path) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) throw FileError(errno, "open", path);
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
    }
}

}  // namespace quorv::core::localfile
