#pragma once
#include <cstddef>
#include <filesystem>
#include <string>

namespace quorv::core::localfile {

// The largest local file read whole: every file the game keeps is far smaller.
inline constexpr std::size_t kMaxLocalFileBytes = 4 * 1024 * 1024;

// The whole content of a regular file (or of a link to one), as bytes. Anything else in
// its place is refused without waiting on it: a directory (EISDIR), a FIFO, a device or a
// socket (EINVAL); so is a file of more than `max_bytes` bytes (EFBIG). Throws FileError.
std::string read_whole_file(const std::filesystem::path& path, std::size_t max_bytes = kMaxLocalFileBytes);

}  // namespace quorv::core::localfile
