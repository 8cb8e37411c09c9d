#pragma once
// The error of a failed file-system call: the errno value, the call and the paths involved.
#include <filesystem>
#include <string>
#include <system_error>

namespace quorv::core::localfile {

class FileError : public std::system_error {
public:
    FileError(int error_number, std::string operation, std::filesystem::path path,
              std::filesystem::path other_path = {});

    [[nodiscard]] int error_number() const noexcept { return code().value(); }
    [[nodiscard]] const std::string& operation() const noexcept { return operation_; }
    [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }
    // The second path of a two-path call (the target of a rename); empty otherwise.
    [[nodiscard]] const std::filesystem::path& other_path() const noexcept { return other_path_; }

private:
    std::string operation_;
    std::filesystem::path path_;
    std::filesystem::path other_path_;
};

}  // namespace quorv::core::localfile
