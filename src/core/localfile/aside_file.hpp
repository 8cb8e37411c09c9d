#pragma once
// A file kept aside under another name while its replacement is written and confirmed: the
// old content comes back by a rename, which needs no room on the disk.
#include <filesystem>

namespace quorv::core::localfile {

// Keeps `file` aside as `aside` (an earlier aside is replaced): a hard link, so the file also
// stays where it is, or, where the file system takes no links, `file` itself renamed. Answers
// false, touching nothing, when there is no `file`. Throws FileError.
bool set_aside(const std::filesystem::path& file, const std::filesystem::path& aside);

// `aside` renamed onto `file`. Throws FileError.
void put_back(const std::filesystem::path& aside, const std::filesystem::path& file);

// Removes `aside`; none there is no error. Throws FileError.
void drop_aside(const std::filesystem::path& aside);

}  // namespace quorv::core::localfile
