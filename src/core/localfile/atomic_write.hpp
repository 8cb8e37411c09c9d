#pragma once
#include <filesystem>
#include <string_view>

namespace quorv::core::localfile {

// Replaces `target` by a file holding exactly `bytes`, so that a reader sees either the
// old content or the new, never a mix:
//   1. the target's folder is created with its parents when missing;
//   2. a temporary file is created exclusively in that folder, readable and writable by
//      its owner only (0600 whatever the umask);
//   3. the bytes are written, then forced to the storage device (fsync);
//   4. the temporary file is renamed onto the target.
// On any failure the target keeps its previous content (or stays absent), the temporary
// file is removed, and FileError is thrown. The stored file keeps the 0600 mode.
void write_file_atomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace quorv::core::localfile
