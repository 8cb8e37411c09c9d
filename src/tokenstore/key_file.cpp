#include "tokenstore/key_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <mutex>

#include "core/crypto/fernet.hpp"
#include "core/localfile/atomic_write.hpp"
#include "core/localfile/file_error.hpp"
#include "core/localfile/read_file.hpp"
#include "core/localfile/unique_fd.hpp"
#include "tokenstore/exclusive_file.hpp"
#include "tokenstore/python_support.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/released_gil.hpp"

namespace quorv::tokenstore {

namespace localfile = core::localfile;
using core::crypto::FernetKey;
using localfile::FileError;

namespace {

// Far above the 44 bytes of a key, with room for white space around it.
constexpr std::size_t kMaxKeyFileBytes = 4096;

std::mutex key_files_mutex;

constexpr std::string_view kAsciiWhitespace = " \t\n\r\x0b\x0c";

// bytes.strip()
std::string stripped(const std::string& bytes) {
    const std::size_t begin = bytes.find_first_not_of(kAsciiWhitespace);
    if (begin == std::string::npos) return {};
    return bytes.substr(begin, bytes.find_last_not_of(kAsciiWhitespace) - begin + 1);
}

bool is_link(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// An exclusive lock on the folder of a key file, held while it lives, so that the processes
// of the game take turns at the file too. A folder that cannot be opened or locked leaves the
// turns to the threads of this process.
class FolderTurn {
public:
    explicit FolderTurn(const std::filesystem::path& file)
        : folder_(::open(file.has_parent_path() ? file.parent_path().c_str() : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (!folder_) return;
        while (::flock(folder_.get(), LOCK_EX) != 0 && errno == EINTR) {
        }
    }

private:
    localfile::UniqueFd folder_;  // closing it ends the lock
};

KeptKey replaced(const std::filesystem::path& path, std::string because) {
    std::string key = FernetKey::generate_text();
    localfile::write_file_atomically(path, key);
    return {std::move(key), std::move(because)};
}

}  // namespace

std::optional<std::string> whole_fernet_key(const std::string& content) {
    try {
        static_cast<void>(FernetKey(content));
        return content;
    } catch (const core::crypto::InvalidFernetKey&) {
        return std::nullopt;
    }
}

std::optional<std::string> trimmed_fernet_key(const std::string& content) { return whole_fernet_key(stripped(content)); }

KeptKey keep_key_in_file(const std::filesystem::path& path, const KeyReader& key_in) {
    const std::lock_guard lock(key_files_mutex);
    const FolderTurn turn(path);
    // A second look when another process made the key between this one's look and its own.
    for (int look = 0;; ++look) {
        std::string content;
        try {
            content = localfile::read_whole_file(path, kMaxKeyFileBytes);
        } catch (const FileError& error) {
            if (error.error_number() == EFBIG) return replaced(path, "it is too large to be a key");
            // A link to nothing may point at a file that comes back (a drive not mounted yet).
            if (error.error_number() != ENOENT || is_link(path) || look > 0) throw;
            std::string key = FernetKey::generate_text();
            if (create_file_exclusively(path, key)) return {std::move(key), {}};
            continue;
        }
        if (std::optional<std::string> key = key_in(content)) return {std::move(*key), {}};
        return replaced(path, content.empty() ? "it is empty" : "it holds no key");
    }
}

std::string kept_key(const py::str& path_text, const char* what, const KeyReader& key_in) {
    const std::filesystem::path path = fs_path(path_text);
    KeptKey kept;
    try {
        toolkit::ReleasedGil unlocked;
        kept = keep_key_in_file(path, key_in);
    } catch (const FileError& error) {
        // read_whole_file's refusal of a FIFO, a device or a socket.
        if (error.error_number() == EINVAL && error.operation() == "read") {
            PyErr_SetObject(PyExc_OSError, py::make_tuple(EINVAL, "Not a regular file", path_text).ptr());
            throw py::error_already_set();
        }
        raise_os_error(error);
    }
    if (!kept.replaced_because.empty()) {
        toolkit::log_warning("The %s in %s could not be used (%s); a new key replaces it.", what, path_text,
                             kept.replaced_because);
    }
    return std::move(kept.key);
}

}  // namespace quorv::tokenstore
