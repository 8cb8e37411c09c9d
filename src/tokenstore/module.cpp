// QuorvCode.services.tokenstore: the sign-in tokens, the device key and the encrypted local
// JSON, stored per platform.
#include <pybind11/pybind11.h>

#include "tokenstore/bindings.hpp"
#include "tokenstore/module_names.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/shared_transfers.hpp"

namespace py = pybind11;
namespace ts = quorv::tokenstore;
using namespace pybind11::literals;

PYBIND11_MODULE(tokenstore, m) {
    m.doc() = "Sign-in tokens, expiry and refresh, the device key and encrypted local JSON.";
    quorv::toolkit::share_transfer_abandonment();
    m.attr("platform") = py::module_::import("kivy.utils").attr("platform");
    m.attr("logger") = quorv::toolkit::python_logger();
    // Read once to choose what gets bound; current_platform reads the global again at each call,
    // so a later change to it switches the back end but not the bindings.
    const std::string platform = py::str(m.attr("platform"));
    const bool android = platform == "android";
    const bool ios = !android && platform == "ios";
    py::module_ testing = m.def_submodule("_testing", "Test-only: the mobile back ends over in-memory fakes.");

    if (!android && !ios) ts::bind_fernet(m);
    m.attr("ios_kc") = py::none();
    m.attr("android_storage") = py::none();
    // Seconds the refresh request may take, like every other call to the server.
    m.attr("_REFRESH_TIMEOUT") = 10.0;

    // A back end is bound in the module itself only on its own platform: on iOS bind_android gets
    // _testing and bind_ios gets m, on a desktop both get _testing.
    ts::bind_android(android ? m : testing, testing);
    ts::bind_ios(ios ? m : testing, testing);
    if (android) {
        m.attr("ensure_dir") = py::module_::import(ts::kSaveDataModule).attr("ensure_dir");
        // The class is looked up on m, so bind_android must have run with m as its target before
        // this line.
        m.attr("android_storage") = m.attr("AndroidTokenStorage")();
    } else if (ios) {
        m.attr("ios_kc") = m.attr("IOSKeychain")("service"_a = "Quorvan", "logger"_a = m.attr("logger"));
    }
    ts::bind_token_store(m);
}
