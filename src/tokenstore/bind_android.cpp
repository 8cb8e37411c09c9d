/*
 * Makes the Android token storage and its fake key store available to Python. The storage class is
 * registered on every platform, but its Python constructor exists just in Android builds, where it
 * is joined to the real bridge. Elsewhere a factory in the testing module builds the same class
 * over a fake, so tests run the real storage code with a replaced key store. Instances are held by
 * shared_ptr on both sides.
 */
#include <pybind11/stl.h>

#include "tokenstore/android_storage.hpp"
#include "tokenstore/bindings.hpp"
#include "tokenstore/fake_android_keystore.hpp"

#if defined(__ANDROID__)
#include "tokenstore/android_bridge.hpp"
#endif

namespace quorv::tokenstore {

void bind_android(py::module_& scope, py::module_& testing) {
    using Storage = AndroidTokenStorage;
    // dynamic_attr gives instances a __dict__, so Python code can set extra attributes on them.
    py::class_<Storage, std::shared_ptr<Storage>> storage(scope, "AndroidTokenStorage", py::dynamic_attr(),
                                                          "Tokens and named secrets in files sealed by the Android key store.");
#if defined(__ANDROID__)
    // Creating the storage looks up the Java classes at once, so a bridge error appears as an
    // exception from the Python constructor.
    storage.def(py::init([] { return std::make_shared<Storage>(std::make_shared<JniusKeyStore>()); }));
#endif
    storage.attr("KEY_ALIAS") = Storage::kKeyAlias;
    storage.attr("FILE_NAME") = Storage::kFileName;
    // The class handles can be read but not assigned from Python. token_file and secrets_file are
    // computed on each access, which calls ensure_dir and may create the directory.
    storage.def_readonly("KeyStore", &Storage::KeyStore)
        .def_readonly("KeyGenerator", &Storage::KeyGenerator)
        .def_readonly("Cipher", &Storage::Cipher)
        .def_readonly("GCMParameterSpec", &Storage::GCMParameterSpec)
        .def_readonly("KeyProperties", &Storage::KeyProperties)
        .def_readonly("KeyGenParameterSpecBuilder", &Storage::KeyGenParameterSpecBuilder)
        .def("_init_android_classes", &Storage::init_android_classes)
        .def_property_readonly("token_file", &Storage::token_file)
        .def_property_readonly("secrets_file", &Storage::secrets_file)
        .def("_ensure_key_exists", &Storage::ensure_key_exists)
        .def("save_token_android", &Storage::save_token_android, py::arg("access"), py::arg("refresh") = py::none())
        .def("load_token_android", &Storage::load_token_android)
        .def("encrypt_json_to_file", &Storage::encrypt_json_to_file, py::arg("obj"), py::arg("file_path"))
        .def("decrypt_json_from_file", &Storage::decrypt_json_from_file, py::arg("file_path"))
        .def("get_secret_android", &Storage::get_secret_android, py::arg("name"))
        .def("set_secret_android", &Storage::set_secret_android, py::arg("name"), py::arg("value"))
        .def("delete_secret_android", &Storage::delete_secret_android, py::arg("name"))
        .def("clear_token_android", &Storage::clear_token_android)
        .def("delete_keystore_key_android", &Storage::delete_keystore_key_android);
    // Both parameters may be the same module, and then the class is already there. Otherwise the
    // testing module gets a second name for the same class.
    if (!scope.is(testing)) testing.attr("AndroidTokenStorage") = storage;

    // The shared_ptr holder lets a test keep its reference while a storage uses the same fake, so
    // aliases and loads show what the storage did.
    py::class_<FakeAndroidKeyStore, std::shared_ptr<FakeAndroidKeyStore>>(testing, "FakeAndroidKeyStore",
                                                                          "An in-memory AES-GCM key store for tests.")
        .def(py::init([] { return std::make_shared<FakeAndroidKeyStore>(); }))
        .def_property_readonly("aliases", &FakeAndroidKeyStore::aliases)
        .def_property_readonly("loads", &FakeAndroidKeyStore::loads);
    testing.def("android_storage_over", [](std::shared_ptr<FakeAndroidKeyStore> keystore) {
        // The storage constructor asks the fake for its class handles straight away, before a test
        // calls any method.
        return std::make_shared<Storage>(std::move(keystore));
    }, py::arg("keystore"), "An AndroidTokenStorage whose key store is the given fake.");
}

}  // namespace quorv::tokenstore
