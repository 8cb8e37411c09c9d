// The desktop back end: the tokens in a Fernet-encrypted file in the home directory, under
// a key kept in a second file beside it.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/crypto/fernet.hpp"
#include "core/localfile/atomic_write.hpp"
#include "core/localfile/read_file.hpp"
#include "tokenstore/key_file.hpp"
#include "tokenstore/python_support.hpp"
#include "tokenstore/token_store.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::tokenstore {

namespace localfile = core::localfile;
using core::crypto::FernetKey;

namespace {

// Keeps a stored value only when it is a str, so a damaged record cannot hand out another type as
// a token: {"access": 5, "refresh": "r"} loads as (None, "r"). A missing entry arrives as None and
// stays None.
py::object text_or_none(const py::object& value) {
    return py::isinstance<py::str>(value) ? value : py::object(py::none());
}

}  // namespace

// Saving and loading both take their key from here, so a token file can be read back only while
// key_path still yields the key it was written under.
py::bytes TokenStore::get_or_create_key() { return py::bytes(kept_key(path_text(key_path), "sign-in key", whole_fernet_key)); }

// Failures reach the caller, unlike in load_desktop and clear_desktop, which log them. The values
// are not checked here: None is stored as JSON null and loads as None again.
void TokenStore::save_desktop(const py::object& access, const py::object& refresh) {
    // The key comes first, so a failure to get it leaves the previous token file untouched.
    const FernetKey key{std::string(get_or_create_key())};
    py::dict record;
    record["access"] = access;
    record["refresh"] = refresh;
    const std::string plaintext = json_text(record).attr("encode")("utf-8").cast<std::string>();
    const std::filesystem::path path = token_file;
    file_work([&] { localfile::write_file_atomically(path, key.encrypt(plaintext)); });
}

py::tuple TokenStore::load_desktop() {
    const std::filesystem::path path = token_file;
    // A missing file is the normal state before the first save, so it answers without asking for a
    // key or logging an error.
    if (!path_exists(path)) return py::make_tuple(py::none(), py::none());
    return guarded(
        [&] {
            const FernetKey key{std::string(get_or_create_key())};
            const std::string plaintext = key.decrypt(file_work([&] { return localfile::read_whole_file(path); }));
            const py::object record = json_loads(py::bytes(plaintext).attr("decode")("utf-8"));
            // Valid JSON may still be a list or a number, which has no get method; this error
            // leads to the same logged (None, None) as a failed decryption.
            if (!PyDict_Check(record.ptr())) throw py::type_error("the stored tokens are not a JSON object");
            return py::make_tuple(text_or_none(record.attr("get")("access")), text_or_none(record.attr("get")("refresh")));
        },
        [](const py::object& error) {
            toolkit::log_error("Failed to load desktop tokens: %s", error);
            return py::make_tuple(py::none(), py::none());
        });
}

void TokenStore::clear_desktop() {
    const std::filesystem::path path = token_file;
    guarded(
        [&] {
            file_work([&] {
                struct stat info {};
                // lstat looks at the entry itself and not at a link's target, so a symbolic link
                // to a folder is still unlinked.
                if (::lstat(path.c_str(), &info) != 0) {
                    if (errno == ENOENT) return;
                    throw localfile::FileError(errno, "lstat", path);
                }
                // A folder in the token file's place holds no tokens of this store.
                if (S_ISDIR(info.st_mode)) return;
                // The file may vanish between lstat and unlink; ENOENT then means the wanted state
                // is already reached.
                if (::unlink(path.c_str()) != 0 && errno != ENOENT) throw localfile::FileError(errno, "unlink", path);
            });
        },
        [](const py::object& error) {
            toolkit::log_warning("The stored sign-in tokens could not be removed; a later start may sign in with them: %s",
                                 error);
        });
}

}  // namespace quorv::tokenstore
