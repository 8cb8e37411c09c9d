#pragma once
// What the avatar upload agrees to read: an image file or archive is refused by its declared
// sizes before anything is decoded or decompressed.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorv::core::avatar {

inline constexpr std::uint64_t kMegabyte = 1024 * 1024;
inline constexpr std::uint64_t kMaxImageFileBytes = 20 * kMegabyte;
inline constexpr std::uint64_t kMaxMemberBytes = 20 * kMegabyte;
inline constexpr std::uint64_t kMaxArchiveBytes = 200 * kMegabyte;
inline constexpr std::size_t kMaxArchiveMembers = 200;

struct ArchiveEntry {
    std::string name;
    std::uint64_t declared_size;  // uncompressed size from the central directory
};

// The message refusing the archive, or nullopt when it is within the limits. Checked in
// order: the number of entries, each entry in archive order, then their declared total.
std::optional<std::string> archive_limit_error(const std::vector<ArchiveEntry>& entries);

// The message refusing an image file of `size` bytes, or nullopt.
std::optional<std::string> image_file_limit_error(std::uint64_t size);

}  // namespace quorv::core::avatar
