/*
 * Composes the message of a failed file call and keeps its parts for the accessors.
 */
#include "core/localfile/file_error.hpp"

namespace quorv::core::localfile {

namespace {
std::string describe(const std::string& operation, const std::filesystem::path& path,
                     const std::filesystem::path& other_path) {
    // A rename of "a" to "b" reads: rename 'a' -> 'b'.
    std::string text = operation + " '" + path.string() + "'";
    if (!other_path.empty()) text += " -> '" + other_path.string() + "'";
    return text;
}
}  // namespace

// The base class is initialised before the members, so describe still sees the arguments before
// they are moved from.
FileError::FileError(int error_number, std::string operation, std::filesystem::path path,
                     std::filesystem::path other_path)
    : std::system_error(error_number, std::generic_category(), describe(operation, path, other_path)),
      operation_(std::move(operation)),
      path_(std::move(path)),
      other_path_(std::move(other_path)) {}

}  // namespace quorv::core::localfile
