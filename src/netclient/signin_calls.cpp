// Sign-in with an outside identity, password change and session activation.
#include "netclient/client.hpp"
#include "netclient/path_ids.hpp"
#include "netclient/reading.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::netclient {

using toolkit::log_error;
using toolkit::log_info;

namespace {

bool succeeded(long status) { return status == 200 || status == 201; }

// GET of a public client identifier; none on any failure.
py::object client_id(const py::object& self, const char* prefix, const py::object& platform, const char* key) {
    // A platform that cannot stand in a path ends the lookup here with none, before any request
    // goes out.
    auto segment = path_id(platform);
    if (!segment) return py::none();
    py::object reply = call_server(self, "GET", py::str(prefix + *segment + "/"), py::object(), false);
    // The status is checked before the body is decoded, so an identifier carried by a reply of any
    // other status is not used.
    if (status_of(reply) != 200) return py::none();
    return member(as_record(json_or_empty(reply)), key);
}

// The result takes one of three forms: the callback's own record when it holds no "code", the
// server's reply whatever its status, or the offline answer after an exception. A caller therefore
// has to look at what came back before reading a status from it.
py::object login_with_google_backend(py::object self, py::object platform, py::object callback_result,
                                     py::object language, py::object install_id) {
    // None becomes an empty record so that the test for "code" can run on it; that empty record is
    // then what the caller gets back.
    if (callback_result.is_none()) callback_result = py::dict();
    if (!callback_result.contains("code")) return callback_result;
    return guarded([&]() -> py::object {
        py::dict body;
        // All three keys are read by index, so each must be present. The lookups sit inside the
        // guarded block together with the request, not ahead of it.
        for (const char* key : {"code", "code_verifier", "redirect_uri"}) body[key] = callback_result[key];
        body["install_id"] = install_id;
        body["platform"] = platform;
        body["language"] = language;
        py::object reply = call_server(self, "POST", "/auth/google/callback/", body, false);
        // Decoding comes before the status test because both branches use the data. A body that is
        // not JSON therefore raises here even for a failed status, and the reply itself is not
        // returned.
        py::object data = reply.attr("json")();
        if (succeeded(status_of(reply))) {
            // Tokens are saved only as a pair. A successful reply that lacks either one is still
            // returned, with nothing stored.
            if (data.contains("access_token") && data.contains("refresh_token")) {
                self.attr("token_manager").attr("save_tokens")(data["access_token"], data["refresh_token"]);
            }
        } else {
            log_error("Registration failed: %s", failure_summary_of(reply, data));
        }
        return reply;
    }, [&](const py::object& error) -> py::object {
        log_error(" Exception during register: %s", error);
        return localized_offline_answer(self, "unexpected_error");
    });
}

py::dict apple_error(const py::object& text) {
    py::dict record;
    record["success"] = false;
    record["error"] = text;
    return record;
}

// The first of the record's members that is set and not empty, or none.
py::object first_set(const py::object& record, std::initializer_list<const char*> keys) {
    // The order of the keys is their priority, and an empty value counts as unset: {"id_token":
    // "", "identity_token": "abc"} gives "abc".
    for (const char* key : keys) {
        py::object value = member(record, key);
        if (truthy(value)) return value;
    }
    return py::none();
}

// Unlike the Google call, this one returns records, not the reply: the server's body, or
// {"success": False, "error": text}. Desktop and Android sign in with a ticket, other platforms
// with an identity token.
py::object login_with_apple_backend(py::object self, py::object platform, py::object callback_result,
                                    py::object language, py::object install_id) {
    py::object record = truthy(callback_result) ? callback_result : py::dict();
    py::object ticket = py::none();
    py::object id_token = py::none();
    if (platform.equal(py::str("desktop")) || platform.equal(py::str("android"))) {
        ticket = member(record, "apple_login_ticket");
        // Without a ticket there is nothing to send on these platforms, so the call ends before
        // any request.
        if (!truthy(ticket)) return apple_error(py::str("Missing Apple login ticket."));
    } else {
        id_token = first_set(record, {"id_token", "identity_token"});
    }
    return guarded([&]() -> py::object {
        py::dict body;
        // Both credentials are in the body each time; the one that the platform does not use goes
        // out as None.
        body["apple_login_ticket"] = ticket;
        body["install_id"] = install_id;
        body["platform"] = platform;
        body["language"] = language;
        body["id_token"] = id_token;
        py::object reply = call_server(self, "POST", "/auth/apple/mobile/", body, false);
        const long status = status_of(reply);
        if (succeeded(status)) {
            py::object data = reply.attr("json")();
            if (data.contains("access_token")) {
                // The client's own attributes are set first because the save below reads the pair
                // back from them. Only the access token is required here; the refresh token is
                // looked up leniently.
                self.attr("access_token") = data["access_token"];
                self.attr("refresh_token") = member(data, "refresh_token");
                self.attr("token_manager").attr("save_tokens")(self.attr("access_token"), self.attr("refresh_token"));
            }
            return data;
        }
        try {
            // A refusal with a JSON body goes to the caller as the server wrote it. A body that
            // cannot be decoded raises ValueError and becomes a record naming the status, such as
            // "Apple login failed with status 502"; other exceptions travel on to the outer
            // handler.
            return reply.attr("json")();
        } catch (py::error_already_set& e) {
            if (!e.matches(PyExc_ValueError)) throw;
            return apple_error(py::str("Apple login failed with status " + std::to_string(status)));
        }
    }, [](const py::object& error) -> py::object { return apple_error(py::str(error)); });
}

py::object change_password(py::object self, py::object current_password, py::object new_password,
                           py::object confirm_password) {
    py::dict body;
    body["current_password"] = current_password;
    body["new_password"] = new_password;
    body["confirm_password"] = confirm_password;
    py::object reply = call_server(self, "POST", "/auth/change_password_app/", body);
    // The body's "ok" decides which line is logged, not the status. The caller gets the reply in
    // both cases.
    if (equals_true(member(as_record(json_or_empty(reply)), "ok"))) {
        log_info("Password changed successfully.");
    } else {
        log_error("Password change failed.");
    }
    return reply;
}

// Success returns the reply; anything else raises RuntimeError, so callers must be ready to catch
// it.
py::object activate_session(py::object self, py::object device_id) {
    // The identifier is stored on the client before the request and is not passed to the call.
    // Leaving the argument out stores None over an earlier value.
    self.attr("device_id") = device_id;
    py::object reply = call_server(self, "POST", "/session/activate/");
    py::dict data = as_record(json_or_empty(reply));
    if (is_true(member(data, "ok"))) {
        log_info("Session activated successfully.");
        return reply;
    }
    py::object message = member_or(data, "error", py::str("Activation failed."));
    // error_already_set picks up the pending Python error when it is constructed, so the error has
    // to be set first.
    PyErr_SetObject(PyExc_RuntimeError, message.ptr());
    throw py::error_already_set();
}

}  // namespace

// The argument names and defaults given here are the keyword interface seen from Python. They are
// matched to the C++ parameters by position, so both lists must keep the same order.
void add_signin_calls(toolkit::ClassBuilder& cls) {
    cls.method("get_google_client_id", [](py::object self, py::object platform) {
            return client_id(self, "/auth/gclientid/", platform, "google_client_id");
        }, py::arg("self"), py::arg("platform"))
        .method("get_apple_client_id", [](py::object self, py::object platform) {
            return client_id(self, "/auth/aclientid/", platform, "apple_client_id");
        }, py::arg("self"), py::arg("platform"))
        .method("login_with_google_backend", &login_with_google_backend, py::arg("self"), py::arg("platform"),
                py::arg("callback_result") = py::none(), py::arg("language") = "en", py::arg("install_id") = py::none())
        .method("login_with_apple_backend", &login_with_apple_backend, py::arg("self"), py::arg("platform"),
                py::arg("callback_result") = py::none(), py::arg("language") = "en", py::arg("install_id") = py::none())
        .method("change_password", &change_password, py::arg("self"), py::arg("current_password"),
                py::arg("new_password"), py::arg("confirm_password"))
        .method("activate_session", &activate_session, py::arg("self"), py::arg("device_id") = py::none());
}

}  // namespace quorv::netclient
