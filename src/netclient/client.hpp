#pragma once
// NetClient: the one object through which the system talks to the game server.
//
// A plain Python class: its state (base_url, token_manager, language, session_id, ...)
// lives in the instance __dict__ and is read at the moment of each call, so the instance
// can be shared by the UI thread, worker threads and socket threads. The C++ side keeps
// nothing between calls.
#include <pybind11/pybind11.h>

#include "toolkit/class_builder.hpp"

namespace quorv::netclient {

namespace py = pybind11;

inline constexpr const char* kModuleName = "QuorvCode.services.netclient";

// Defines NetClient in `m`.
void register_netclient(py::module_& m);

// The pipeline and the offline answers, used by the endpoint methods.
void add_pipeline(toolkit::ClassBuilder& cls);
// The endpoint methods, one group per file.
void add_account_calls(toolkit::ClassBuilder& cls);
void add_profile_calls(toolkit::ClassBuilder& cls);
void add_signin_calls(toolkit::ClassBuilder& cls);
void add_table_calls(toolkit::ClassBuilder& cls);

// self._mock_offline_response(self.get_localized_message(key)).
py::object localized_offline_answer(const py::object& self, const char* key);

// self.get_localized_message(key).
py::object localized(const py::object& self, const char* key);

// Sets the common header fields of a call in `headers`: "Authorization" (when `with_auth`
// and the token store holds an access token), "Accept-Language", and "X-Session-ID" and
// "X-Device-ID" when those are set and not empty.
void fill_common_headers(const py::object& self, const py::object& headers, bool with_auth);

// self.base_url + path, joined as Python joins them: nothing added, removed or escaped.
py::object full_url(const py::object& self, const py::handle& path);

// A time-out in seconds from the module's settings (_REQUEST_TIMEOUT, _CANCEL_TIMEOUT).
double timeout_setting(const char* name);

}  // namespace quorv::netclient

namespace quorv::netclient {

// self.request(method, path[, require_auth=False][, json=body]), as the endpoint methods
// call it: require_auth is passed only when the call goes without sign-in.
py::object call_server(const py::object& self, const char* method, const py::object& path,
                       const py::object& json_body = py::object(), bool require_auth = true);

inline py::object call_server(const py::object& self, const char* method, const char* path,
                              const py::object& json_body = py::object(), bool require_auth = true) {
    return call_server(self, method, py::str(path), json_body, require_auth);
}

}  // namespace quorv::netclient
