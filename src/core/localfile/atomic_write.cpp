/*
 * Replaces a file's content by way of a temporary file in the same folder. write_file_atomically
 * drives a TemporaryFile through a fixed order: create, write, sync and close, rename. Each step
 * throws FileError on failure, and the destructor then removes whatever was not renamed.
 */
#include "core/localfile/atomic_write.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "core/localfile/directories.hpp"
#include "core/localfile/file_error.hpp"
#include "core/localfile/temporary_files.hpp"
#include "core/localfile/unique_fd.hpp"
#include "core/localfile/write_all.hpp"

namespace quorv::core::localfile {

namespace {

// Unlinks the temporary file unless it was renamed onto the target.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path& target) {
        // mkostemp writes the name it chose over the template in place. path_ takes it only after
        // success, so it never holds a name that was not created.
        std::string name_template = temporary_template(target, kReplaceTemporary);
        // mkostemp opens with O_EXCL and mode 0600.
        fd_ = UniqueFd(::mkostemp(name_template.data(), O_CLOEXEC));
        if (!fd_) throw FileError(errno, "mkstemp", name_template);
        path_ = std::move(name_template);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        fd_.close();
        if (!path_.empty()) ::unlink(path_.c_str());
    }

    void write_all(std::string_view bytes) {
        if (const int error_number = localfile::write_all(fd_.get(), bytes); error_number != 0) {
            throw FileError(error_number, "write", path_);
        }
    }

    // Must come before the rename: otherwise a crash could leave the target's name on content that
    // never reached the device. close is checked too, as some file systems report a failed write
    // only there.
    void sync_and_close() {
        if (::fsync(fd_.get()) != 0) throw FileError(errno, "fsync", path_);
        if (const int error_number = fd_.close(); error_number != 0) throw FileError(error_number, "close", path_);
    }

    void rename_onto(const std::filesystem::path& target) {
        if (::rename(path_.c_str(), target.c_str()) != 0) throw FileError(errno, "rename", path_, target);
        // An empty path_ tells the destructor that there is nothing left to unlink.
        path_.clear();
    }

private:
    UniqueFd fd_;
    std::filesystem::path path_;
};

}  // namespace

void write_file_atomically(const std::filesystem::path& target, std::string_view bytes) {
    // The folder has to exist before the temporary file is created in it. Sharing the folder also
    // matters for the rename, which cannot cross file systems.
    make_directories(target.parent_path());
    TemporaryFile temporary(target);
    temporary.write_all(bytes);
    temporary.sync_and_close();
    temporary.rename_onto(target);
}

}  // namespace quorv::core::localfile
