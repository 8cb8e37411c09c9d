#pragma once
// Writes every byte to a file descriptor, through short writes and interruptions.
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace quorv::core::localfile {

// 0 once every byte is written, else the errno of the write that failed (some bytes may be
// written by then).
inline int write_all(int fd, std::string_view bytes) noexcept {
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return 0;
}

}  // namespace quorv::core::localfile
