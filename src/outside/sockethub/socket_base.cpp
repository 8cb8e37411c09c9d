/*
 * Picks the base address of the game sockets by falling through three sources until one gives a
 * value. Python errors on the way, such as malformed JSON in the settings file, reach the caller.
 */
#include "outside/sockethub/socket_base.hpp"

#include "core/ws/address.hpp"

namespace quorv::sockethub {

namespace {

constexpr const char* kWebBaseOverride = "QUORVAN_WEB_BASE";

// "ws_base" of the package's deployment settings; none when the file or the entry is missing.
py::object deployment_socket_base() {
    py::object os_path = py::module_::import("os.path");
    py::object package = py::module_::import("QuorvCode");
    py::object file = os_path.attr("join")(os_path.attr("dirname")(package.attr("__file__")), "data", "deployment.json");
    if (!os_path.attr("isfile")(file).cast<bool>()) return py::none();
    py::object stream = py::module_::import("builtins").attr("open")(file, py::arg("encoding") = "utf-8");
    py::object settings;
    try {
        settings = py::module_::import("json").attr("load")(stream);
    } catch (...) {
        // The file is closed on the failure path too, before the error goes on.
        stream.attr("close")();
        throw;
    }
    stream.attr("close")();
    // Valid JSON that is not an object, such as a list, counts as no setting.
    if (!py::isinstance<py::dict>(settings)) return py::none();
    return settings.attr("get")("ws_base");
}

}  // namespace

std::string socket_base_for(const py::object& manager) {
    py::object given = manager.attr("socket_base");
    if (!given.is_none()) return py::str(given).cast<std::string>();
    py::object override_base = py::module_::import("os").attr("environ").attr("get")(kWebBaseOverride);
    // The override's value is not used here: a non-empty one only makes the settings file be
    // skipped.
    if (override_base.is_none() || py::len(override_base) == 0) {
        py::object configured = deployment_socket_base();
        if (!configured.is_none()) return py::str(configured).cast<std::string>();
    }
    return core::ws::socket_base_from_api_base(py::str(manager.attr("api_client").attr("base_url")).cast<std::string>());
}

}  // namespace quorv::sockethub
