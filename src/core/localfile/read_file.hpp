#pragma once
#include <filesystem>
#include <string>

namespace quorv::core::localfile {

// The whole content of a file, as bytes. Throws FileError.
std::string read_whole_file(const std::filesystem::path& path);

}  // namespace quorv::core::localfile
