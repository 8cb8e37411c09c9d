#pragma once
// A key kept in a file of its own (the sign-in key, the device key). The file is read when it
// holds a key, made when it is missing, and replaced when what it holds can never be a key
// (empty, too large, anything else that is not one): what such a file encrypted cannot be
// read anyway. Whatever else keeps the file from holding the key (a directory, a FIFO or a
// device in its place, a link to nothing, a read that fails for a passing reason, a file
// system that cannot be written) leaves the file as it is, and the key is not kept.
#include <pybind11/pybind11.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace quorv::tokenstore {

namespace py = pybind11;

// The key that a file's content holds, or none when it can never be one.
using KeyReader = std::function<std::optional<std::string>(const std::string& content)>;

// The two files' readers: the sign-in key is used whole, as it was written; the device key
// with the white space around it removed. Each checks that it is a Fernet key.
std::optional<std::string> whole_fernet_key(const std::string& content);
std::optional<std::string> trimmed_fernet_key(const std::string& content);

struct KeptKey {
    std::string key;
    // What was wrong with the file's content when a new key replaced it; empty otherwise.
    std::string replaced_because;
};

// The key kept at `path`, made or replaced as above with a new Fernet key. Writes never go
// through a link: a replaced link is itself replaced, and its target stays as it was. The
// threads of one process, and the processes that share the file's folder, take turns, so
// every one of them uses the key that the file ends up holding. Throws
// core::localfile::FileError when the file cannot keep a key now.
KeptKey keep_key_in_file(const std::filesystem::path& path, const KeyReader& key_in);

// keep_key_in_file with the GIL released. A replaced key is logged as a warning naming
// `what`; a file that cannot keep the key raises OSError saying why.
std::string kept_key(const py::str& path, const char* what, const KeyReader& key_in);

}  // namespace quorv::tokenstore
