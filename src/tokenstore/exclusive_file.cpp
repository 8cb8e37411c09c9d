/*
 * Writes the bytes to a temporary file, then gives that file its final name with a hard link.
 * Every exit after the temporary file is made removes its temporary name.
 */
#include "tokenstore/exclusive_file.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/localfile/file_error.hpp"
#include "core/localfile/temporary_files.hpp"
#include "core/localfile/unique_fd.hpp"
#include "core/localfile/write_all.hpp"

namespace quorv::tokenstore {

using core::localfile::FileError;
using core::localfile::UniqueFd;

bool create_file_exclusively(const std::filesystem::path& path, std::string_view bytes) {
    std::string aside = core::localfile::temporary_template(path, core::localfile::kCreateTemporary);
    // mkostemp rewrites the template in place, so from here on aside holds the real name.
    UniqueFd fd(::mkostemp(aside.data(), O_CLOEXEC));  // O_EXCL, mode 0600
    if (!fd) throw FileError(errno, "mkstemp", aside);
    struct Unlink {
        const std::string& name;
        ~Unlink() { ::unlink(name.c_str()); }
    } remove_aside{aside};

    if (const int error_number = core::localfile::write_all(fd.get(), bytes); error_number != 0) {
        throw FileError(error_number, "write", aside);
    }
    // The bytes are flushed before the link, so the final name is not given to unflushed data.
    if (::fsync(fd.get()) != 0) throw FileError(errno, "fsync", aside);
    if (const int error_number = fd.close(); error_number != 0) throw FileError(error_number, "close", aside);
    // link refuses an existing name, where rename would replace it; this decides the race between
    // two writers.
    if (::link(aside.c_str(), path.c_str()) != 0) {
        if (errno == EEXIST) return false;
        throw FileError(errno, "link", aside, path);
    }
    return true;
}

}  // namespace quorv::tokenstore
