#pragma once
// A new key file: the first writer wins, whole.
#include <filesystem>
#include <string_view>

namespace quorv::tokenstore {

// Creates `path` holding exactly `bytes`, mode 0600 from the start, unless something is
// already there. The file appears complete or not at all (written aside, then linked into
// place), so a racing reader never sees half a key. Returns false when `path` existed;
// throws core::localfile::FileError on any other failure.
bool create_file_exclusively(const std::filesystem::path& path, std::string_view bytes);

}  // namespace quorv::tokenstore
