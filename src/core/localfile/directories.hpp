#pragma once
#include <filesystem>

namespace quorv::core::localfile {

// Creates `dir` and every missing parent; an existing directory is no error.
// Throws FileError (EEXIST when a non-directory is in the way, or the mkdir error).
void make_directories(const std::filesystem::path& dir);

}  // namespace quorv::core::localfile
