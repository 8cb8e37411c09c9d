#include "quorvan/startup/deployment_settings.hpp"

#include <string>

#include "quorvan/module_state.hpp"
#include "toolkit/deployment_file.hpp"

namespace quorv::quorvan::startup {

namespace {

constexpr const char* kWebBaseOverride = "QUORVAN_WEB_BASE";

// "https://host" -> "wss://host", "http://host" -> "ws://host"; the socket paths begin with "/ws/".
std::string socket_base_of(const std::string& web_base) {
    const auto colon = web_base.find("://");
    const std::string scheme = colon == std::string::npos ? "" : web_base.substr(0, colon);
    const std::string rest = colon == std::string::npos ? web_base : web_base.substr(colon + 3);
    return (scheme == "http" ? "ws://" : "wss://") + rest;
}

py::dict read_settings() {
    py::dict record = toolkit::read_deployment_file(global("must_find"));
    py::object override_base = import_name("os", "environ").attr("get")(kWebBaseOverride);
    if (!override_base.is_none() && py::len(override_base) > 0) {
        record["web_base"] = override_base;
        record["ws_base"] = socket_base_of(override_base.cast<std::string>());
    }
    return record;
}

}  // namespace

py::dict deployment_settings() {
    // Read once: the settings are fixed for the run, and the override is read at start-up.
    static PyObject* settings = read_settings().release().ptr();
    return deep_copy(py::handle(settings)).cast<py::dict>();
}

}  // namespace quorv::quorvan::startup
