// The token pair on Android (the key-store file of android_storage) and on iOS (two
// keychain items of ios_kc), both reached through their module globals at each call.
#include "tokenstore/platform_dispatch.hpp"
#include "tokenstore/python_support.hpp"
#include "tokenstore/token_store.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::tokenstore {

namespace {

bool present(const py::handle& value) { return py::isinstance<py::str>(value) && py::len(value) > 0; }

// One keychain item; data that cannot be read (not UTF-8) counts as not stored, so a
// damaged item cannot stop the app from starting.
py::object readable_item(const py::object& keychain, const char* account) {
    return guarded([&] { return py::object(keychain.attr("get")(account)); },
                   [&](const py::object& error) {
                       toolkit::log_error("Failed to read the iOS keychain item %s: %s", account, error);
                       return py::object(py::none());
                   });
}

}  // namespace

bool TokenStore::save_android(const py::object& access, const py::object& refresh) {
    return py::bool_(android_storage().attr("save_token_android")(access, refresh));
}

py::tuple TokenStore::load_android() {
    const py::object record = android_storage().attr("load_token_android")();
    if (PyDict_Check(record.ptr()) && py::len(record) > 0 && present(record.attr("get")("access")))
        return py::make_tuple(record.attr("get")("access"), record.attr("get")("refresh"));
    toolkit::log_info("No saved token found in Android storage.");
    return py::make_tuple(py::none(), py::none());
}

void TokenStore::clear_android() { android_storage().attr("clear_token_android")(); }

bool TokenStore::save_ios(const py::object& access, const py::object& refresh) {
    const py::object keychain = ios_keychain();
    const bool access_saved = py::bool_(keychain.attr("set")("access", access));
    const bool refresh_saved = py::bool_(keychain.attr("set")("refresh", refresh));
    return access_saved && refresh_saved;
}

py::tuple TokenStore::load_ios() {
    const py::object keychain = ios_keychain();
    py::object access = readable_item(keychain, "access");
    return py::make_tuple(access, readable_item(keychain, "refresh"));
}

bool TokenStore::clear_ios() {
    const py::object keychain = ios_keychain();
    const bool access_deleted = py::bool_(keychain.attr("delete")("access"));
    const bool refresh_deleted = py::bool_(keychain.attr("delete")("refresh"));
    return access_deleted && refresh_deleted;
}

}  // namespace quorv::tokenstore
