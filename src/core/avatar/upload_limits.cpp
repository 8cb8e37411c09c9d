/*
 * Compares declared sizes with fixed limits and returns the first refusal message, without reading
 * any image data.
 */
#include "core/avatar/upload_limits.hpp"

namespace quorv::core::avatar {

std::optional<std::string> archive_limit_error(const std::vector<ArchiveEntry>& entries) {
    if (entries.size() > kMaxArchiveMembers) return "Uploaded zip file has more than 200 entries.";
    for (const ArchiveEntry& entry : entries) {
        // Limits are inclusive: a member of exactly 20 MB passes, one byte more is refused by
        // name.
        if (entry.declared_size > kMaxMemberBytes) return "Zip file contains a file larger than 20 MB: " + entry.name;
    }
    std::uint64_t total = 0;  // each entry is within kMaxMemberBytes here, so the sum cannot wrap
    for (const ArchiveEntry& entry : entries) total += entry.declared_size;
    // Needed besides the member limit, since eleven members of 20 MB each pass alone but total 220
    // MB.
    if (total > kMaxArchiveBytes) return "Uploaded zip file is larger than 200 MB when unpacked.";
    return std::nullopt;
}

std::optional<std::string> image_file_limit_error(std::uint64_t size) {
    if (size > kMaxImageFileBytes) return "Image file is larger than 20 MB.";
    return std::nullopt;
}

}  // namespace quorv::core::avatar
