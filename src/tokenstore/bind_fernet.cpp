/*
 * Binds Fernet encryption to Python as a class with bytes results. Keys and tokens are accepted as
 * bytes or str and brought to one C++ string form, while the data to encrypt must be bytes.
 */
#include "core/crypto/fernet.hpp"
#include "tokenstore/bindings.hpp"

namespace quorv::tokenstore {

using core::crypto::FernetKey;

namespace {

// Keys and tokens arrive as bytes or as ASCII text.
std::string bytes_or_text(const py::object& value, const char* what) {
    // Bytes are copied unchanged; text becomes UTF-8, which for ASCII gives the same bytes.
    if (py::isinstance<py::bytes>(value)) return std::string(py::bytes(value));
    if (py::isinstance<py::str>(value)) return value.cast<std::string>();
    throw py::type_error(std::string(what) + " must be bytes or str");
}

}  // namespace

void bind_fernet(py::module_& module) {
    // Translates the C++ exception, so a token that decrypt rejects with it reaches Python as
    // InvalidToken.
    py::register_exception<core::crypto::InvalidFernetToken>(module, "InvalidToken");
    py::class_<FernetKey>(module, "Fernet", "Fernet tokens: AES-128-CBC with an HMAC-SHA256 tag, in base64url.")
        .def(py::init([](const py::object& key) { return FernetKey(bytes_or_text(key, "key")); }), py::arg("key"))
        .def_static("generate_key", [] { return py::bytes(FernetKey::generate_text()); })
        .def("encrypt", [](const FernetKey& key, const py::bytes& data) { return py::bytes(key.encrypt(std::string(data))); },
             py::arg("data"))
        .def("decrypt", [](const FernetKey& key, const py::object& token) {
                 return py::bytes(key.decrypt(bytes_or_text(token, "token")));
             }, py::arg("token"));
}

}  // namespace quorv::tokenstore
