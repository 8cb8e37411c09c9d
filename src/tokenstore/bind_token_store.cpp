/*
 * Registers TokenStore as a Python class, so that Python reaches the same C++ object through
 * attributes and methods. Plain strings are bound directly to their members, the two tokens go
 * through their accessor methods, and the three paths are converted on every read and write. Names
 * with a leading underscore expose the steps for single platforms, so Python can call one back end
 * directly. Small lambdas adapt the functions whose C++ shape differs from the method Python sees.
 */
#include "tokenstore/bindings.hpp"
#include "tokenstore/python_support.hpp"
#include "tokenstore/token_store.hpp"

namespace quorv::tokenstore {

namespace {

// A path member read as os.fsdecode gives it and set from anything os.fsencode takes.
template <std::filesystem::path TokenStore::*member>
py::cpp_function path_getter() {
    // The member is a template argument, so the lambda captures nothing. The text is made anew on
    // each read and follows later changes to the member.
    return py::cpp_function([](const TokenStore& store) { return path_text(store.*member); });
}

template <std::filesystem::path TokenStore::*member>
py::cpp_function path_setter() {
    // The conversion finishes before the assignment, so a value that fs_path rejects with an
    // exception leaves the old path in place.
    return py::cpp_function([](TokenStore& store, const py::object& path) { store.*member = fs_path(path); });
}

}  // namespace

// Must run while the module is being initialised, before Python code looks up TokenStore. No
// trampoline class is registered, so a method replaced in Python is not seen by C++ callers:
// save_desktop still calls the C++ get_or_create_key.
void bind_token_store(py::module_& module) {
    // dynamic_attr gives each instance a __dict__, so Python can set attributes that are not bound
    // here; without it such an assignment raises AttributeError.
    py::class_<TokenStore>(module, "TokenStore", py::dynamic_attr(), "The sign-in tokens of the signed-in user, stored per platform.")
        .def(py::init<std::string>(), py::arg("api_base_url"))
        .def_readwrite("api_base_url", &TokenStore::api_base_url)
        .def_property("access_token", &TokenStore::access_token, &TokenStore::set_access_token)
        .def_property("refresh_token", &TokenStore::refresh_token, &TokenStore::set_refresh_token)
        .def_property("key_path", path_getter<&TokenStore::key_path>(), path_setter<&TokenStore::key_path>())
        .def_property("token_file", path_getter<&TokenStore::token_file>(), path_setter<&TokenStore::token_file>())
        .def_readwrite("device_encryption_key_name", &TokenStore::device_encryption_key_name)
        .def_property("device_encryption_key_path", path_getter<&TokenStore::device_encryption_key_path>(), path_setter<&TokenStore::device_encryption_key_path>())
        .def_readwrite("local_json_key_name_iso", &TokenStore::local_json_key_name_iso)
        .def("get_refresh_token", &TokenStore::get_refresh_token)
        .def("save_tokens", &TokenStore::save_tokens, py::arg("access"), py::arg("refresh"))
        .def("load_tokens", &TokenStore::load_tokens)
        .def("clear_tokens", &TokenStore::clear_tokens)
        .def("get_device_encryption_key", &TokenStore::get_device_encryption_key)
        .def("reset_device_encryption_key", &TokenStore::reset_device_encryption_key)
        .def("_generate_device_encryption_key_text", [](const TokenStore&) { return generate_device_encryption_key_text(); })
        .def("_get_or_create_device_key_android", &TokenStore::get_or_create_device_key_android)
        .def("_get_or_create_device_key_desktop", &TokenStore::get_or_create_device_key_desktop)
        .def("decode_jwt", [](const TokenStore&, const py::object& token) { return decode_jwt(token); }, py::arg("token"))
        .def("get_remaining_time", &TokenStore::get_remaining_time)
        .def("is_expired", &TokenStore::is_expired)
        .def("_get_or_create_key", &TokenStore::get_or_create_key)
        .def("_save_desktop", &TokenStore::save_desktop, py::arg("access"), py::arg("refresh"))
        .def("_load_desktop", &TokenStore::load_desktop)
        .def("_save_android", [](TokenStore& store, const py::object& access, const py::object& refresh) {
                 // The result of save_android is dropped on purpose, so the Python method returns
                 // None; exceptions still reach the caller.
                 static_cast<void>(store.save_android(access, refresh));
             }, py::arg("access"), py::arg("refresh"))
        .def("_load_android", &TokenStore::load_android)
        .def("_clear_android", &TokenStore::clear_android)
        .def("_save_ios", &TokenStore::save_ios, py::arg("access"), py::arg("refresh"))
        .def("_load_ios", &TokenStore::load_ios)
        .def("_clear_ios", &TokenStore::clear_ios)
        .def("encrypt_local_json_desktop", &TokenStore::encrypt_local_json_desktop, py::arg("data"))
        .def("decrypt_local_json_desktop", &TokenStore::decrypt_local_json_desktop, py::arg("encrypted"))
        .def("save_encrypted_local_json", &TokenStore::save_encrypted_local_json, py::arg("data"), py::arg("path"))
        .def("load_encrypted_local_json", &TokenStore::load_encrypted_local_json, py::arg("path"),
             py::arg("default") = py::none())
        .def("refresh_if_needed", &TokenStore::refresh_if_needed)
        .def("refresh_access_token", &TokenStore::refresh_access_token);
}

}  // namespace quorv::tokenstore
