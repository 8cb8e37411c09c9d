// The constructor, the request pipeline and the offline answers of NetClient.
#include <string>
#include <utility>

#include "core/http/http_client.hpp"
#include "netclient/client.hpp"
#include "netclient/messages.hpp"
#include "netclient/outgoing.hpp"
#include "netclient/reading.hpp"
#include "netclient/replies.hpp"
#include "toolkit/module_state.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::netclient {

namespace http = core::http;

// Goes through the instance's Python method rather than calling localized_message directly, so an
// override of get_localized_message on a subclass or an instance also governs the texts made in
// C++.
py::object localized(const py::object& self, const char* key) {
    return self.attr("get_localized_message")(key);
}

py::object localized_offline_answer(const py::object& self, const char* key) {
    return self.attr("_mock_offline_response")(localized(self, key));
}

// Reaches the pipeline through the instance's `request` attribute and passes only what differs
// from its defaults: require_auth appears in the options just when it is false. A null `json_body`
// means no body at all, while Python's None is a real object and would be passed on as the "json"
// option.
py::object call_server(const py::object& self, const char* method, const py::object& path,
                       const py::object& json_body, bool require_auth) {
    py::dict options;
    if (!require_auth) options["require_auth"] = false;
    if (json_body) options["json"] = json_body;
    return self.attr("request")(method, path, **options);
}

// Plain Python `+`: no slash is added or removed between the two parts. A base ending in "/api"
// and the path "/me/avatar/" give "/api/me/avatar/", so the base must not end in a slash when
// paths begin with one.
py::object full_url(const py::object& self, const py::handle& path) {
    PyObject* joined = PyNumber_Add(self.attr("base_url").ptr(), path.ptr());
    if (joined == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(joined);
}

// Read from the Python module at each call, so a value changed there applies from the next request
// on.
double timeout_setting(const char* name) {
    return py::float_(toolkit::module_global(kModuleName, name)).cast<double>();
}

// Writes into the record it is given and replaces entries under the same keys. With `with_auth`
// false, or with an empty token, an "Authorization" entry the caller put there stays as it was.
void fill_common_headers(const py::object& self, const py::object& headers, bool with_auth) {
    if (with_auth) {
        py::object token = self.attr("token_manager").attr("access_token");
        if (truthy(token)) headers["Authorization"] = py::str("Bearer {}").format(token);
    }
    headers["Accept-Language"] = self.attr("language");
    // Both attributes start as None in init_client, so these fields are not added until something
    // sets them.
    for (auto [attribute, field] : {std::pair{"session_id", "X-Session-ID"}, std::pair{"device_id", "X-Device-ID"}}) {
        py::object value = self.attr(attribute);
        if (truthy(value)) headers[field] = value;
    }
}

namespace {

void init_client(py::object self, py::object base_url, py::object token_manager, py::object language) {
    self.attr("base_url") = std::move(base_url);
    self.attr("token_manager") = std::move(token_manager);
    self.attr("language") = std::move(language);
    // Set to None so that later reads find an attribute instead of raising AttributeError.
    for (const char* name : {"profile", "dataprofile", "session_id", "device_id"}) self.attr(name) = py::none();
}

py::object unexpected_error_answer(const py::object& self, const py::handle& error) {
    toolkit::log_error("Unexpected error: %s", error);
    return localized_offline_answer(self, "unexpected_error");
}

// Sends the call and turns every failure of the transfer into an offline answer. The GIL
// is released for the transfer itself. A call made signed in is sent again once on a renewed
// token when the server refused the one it carried.
py::object send_guarded(const py::object& self, const py::handle& method, const py::handle& url,
                        const py::object& headers, const py::dict& options, bool needs_auth) {
    try {
        // Inside the try, so an exception raised by the refresh ends as an offline answer. Its
        // result is not used here: request has already tested it for the calls that need a token.
        self.attr("token_manager").attr("refresh_if_needed")();
        http::Request outgoing = build_outgoing(method, url, headers, options, timeout_setting("_REQUEST_TIMEOUT"));
        // A call made without a token gets the server's reply as it is, a 401 included, with no
        // renewal.
        if (!needs_auth) return send_released(outgoing);
        return send_renewing_once(self.attr("token_manager"), outgoing, headers);
    } catch (const http::TransferError& e) {
        switch (e.kind()) {
            case http::FailureKind::Connect:
                toolkit::log_error("Connection error: Server is not reachable.");
                return localized_offline_answer(self, "connection_error");
            case http::FailureKind::Timeout:
                toolkit::log_error("Request timed out.");
                return localized_offline_answer(self, "timeout_error");
            case http::FailureKind::Abandoned:  // the game ends: nobody reads the answer
                return localized_offline_answer(self, "connection_error");
            // Has no message of its own: it leaves the switch for the return below, which logs the
            // error's text.
            case http::FailureKind::Other:
                break;
        }
        return unexpected_error_answer(self, py::str(e.what()));
    } catch (py::error_already_set& e) {
        // KeyboardInterrupt and SystemExit do not derive from Exception, so they pass through and
        // can still stop the program.
        if (!e.matches(PyExc_Exception)) throw;
        return unexpected_error_answer(self, e.value());
    } catch (const std::exception& e) {
        // error_already_set is itself a std::exception, so this handler has to come after the one
        // for Python errors.
        return unexpected_error_answer(self, py::str(e.what()));
    }
}

// A call that needs a token stops here, before anything is sent, when refresh_if_needed gives a
// falsy result. "headers" is popped from the options because build_outgoing accepts only "json"
// and "files" and raises TypeError for the rest.
py::object request(py::object self, py::object method, py::object endpoint, py::object require_auth,
                   py::kwargs options) {
    const bool needs_auth = truthy(require_auth);
    if (needs_auth && !truthy(self.attr("token_manager").attr("refresh_if_needed")())) {
        return localized_offline_answer(self, "auth_required");
    }
    // A caller's header record is filled in place.
    py::object headers = options.contains("headers") ? options.attr("pop")("headers") : py::dict();
    // Has to follow the refresh above, so that the header carries the token as it stands after it.
    fill_common_headers(self, headers, needs_auth);
    return send_guarded(self, method, full_url(self, endpoint), headers, options, needs_auth);
}

}  // namespace

// The two helper methods are registered on the class because localized and
// localized_offline_answer look them up by name on the instance.
void add_pipeline(toolkit::ClassBuilder& cls) {
    cls.plain_init(&init_client, py::arg("self"), py::arg("base_url"), py::arg("token_manager"), py::arg("language") = "en")
        .method("request", &request, py::arg("self"), py::arg("method"), py::arg("endpoint"),
                py::arg("require_auth") = true)
        .method("_mock_offline_response", [](py::object, py::object message) { return make_offline_answer(message); },
                py::arg("self"), py::arg("message") = "Offline")
        .method("get_localized_message", [](py::object self, py::object key) {
            return localized_message(self.attr("language"), key);
        }, py::arg("self"), py::arg("key"));
}

// build() comes last: each group adds its methods to the same builder, and the finished class is
// then published on the module.
void register_netclient(py::module_& m) {
    toolkit::ClassBuilder cls("NetClient", kModuleName, {toolkit::object_type()});
    add_pipeline(cls);
    add_account_calls(cls);
    add_profile_calls(cls);
    add_signin_calls(cls);
    add_table_calls(cls);
    m.attr("NetClient") = cls.build();
}

}  // namespace quorv::netclient
