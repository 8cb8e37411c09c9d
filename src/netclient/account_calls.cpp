// Game parameters and the e-mail account: sign-in, sign-out, registration, the mailed
// code, and account deletion.
#include <algorithm>
#include <initializer_list>
#include <string>

#include "netclient/client.hpp"
#include "netclient/outgoing.hpp"
#include "netclient/reading.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::netclient {

using toolkit::log_error;
using toolkit::log_info;

namespace {

bool status_in(long status, std::initializer_list<long> wanted) {
    return std::find(wanted.begin(), wanted.end(), status) != wanted.end();
}

// The failed result of verify_email_code and resend_email_code. On success both return the
// server's own body, to which no "ok" is added.
py::dict failure_record(const py::object& error) {
    py::dict record;
    record["ok"] = false;
    record["error"] = error;
    return record;
}

// Returns the "payload" of a 200 answer, or an empty dict when the body has none. None stands for
// failure, whether the server refused or the call raised, so a caller can tell "no parameters"
// from "not loaded".
py::object get_game_params(py::object self) {
    return guarded([&]() -> py::object {
        py::object reply = call_server(self, "GET", "/gameparams/");
        py::object body = reply.attr("json")();
        if (status_of(reply) == 200) return member_or(body, "payload", py::dict());
        log_error("Failed to load game parameters: %s", failure_summary_of(reply, body));
        return py::none();
    }, [](const py::object& error) -> py::object {
        log_error("Exception during get_game_parameters: %s", error);
        return py::none();
    });
}

// Success returns the server's reply itself; a refusal or an exception returns an offline answer
// in its place. The call goes without sign-in, as there may be no token yet.
py::object login(py::object self, py::object email, py::object password, py::object language, py::object install_id) {
    return guarded([&]() -> py::object {
        py::dict body;
        body["email"] = email;
        body["password"] = password;
        body["language"] = language;
        body["install_id"] = install_id;
        py::object reply = call_server(self, "POST", "/login/", body, false);
        // The body is read before the status is tested, because both outcomes need it. A body that
        // is not JSON raises and ends in the handler below as "unexpected_error".
        py::object data = reply.attr("json")();
        if (status_of(reply) == 200) {
            // Both tokens are looked up before save_tokens is entered, so a 200 answer that lacks
            // one of them raises without saving the other.
            self.attr("token_manager").attr("save_tokens")(data["access_token"], data["refresh_token"]);
            return reply;
        }
        log_error(" Login failed: %s", failure_summary_of(reply, data));
        // The server's own message is preferred; "Login failed" is used when the body has none.
        return self.attr("_mock_offline_response")(member_or(data, "message", py::str("Login failed")));
    }, [&](const py::object& error) -> py::object {
        log_error("Exception during login: %s", error);
        return localized_offline_answer(self, "unexpected_error");
    });
}

// Tells the server first and then forgets the tokens. The result is None after a normal logout and
// an offline answer when the server refused with a readable body.
py::object logout(py::object self) {
    self.attr("session_id") = py::none();
    py::object token_manager = self.attr("token_manager");
    // Read before clear_tokens below, which would leave nothing to send. An empty token is left
    // out of the body, and the call is still made.
    py::object refresh = token_manager.attr("get_refresh_token")();
    py::dict body;
    if (truthy(refresh)) body["refresh"] = refresh;
    py::object reply = call_server(self, "POST", "/logout/", body);
    py::object result = py::none();
    // Only 205 counts as a completed logout, so even a 200 is logged as a failure.
    if (status_of(reply) != 205) {
        // Has its own guard so that a refusal with an unreadable body cannot skip the clearing of
        // the tokens below.
        result = guarded([&]() -> py::object {
            py::object data = reply.attr("json")();
            log_error("Server logout failed: %s", failure_summary_of(reply, data));
            return self.attr("_mock_offline_response")(member_or(data, "message", py::str("Logout failed")));
        }, [](const py::object& error) -> py::object {
            log_error("Server logout failed: %s", error);
            return py::none();
        });
    }
    // Reached whatever status the server gave: after a refused logout the user is signed out on
    // this device all the same.
    token_manager.attr("clear_tokens")();
    log_info("Local tokens cleared. User logged out.");
    return result;
}

// Saves no tokens, so registering does not sign the user in. A refusal with a JSON body is
// returned just as a success is, so the caller has to read the status of the reply.
py::object register_account(py::object self, py::object email, py::object password, py::object nickname,
                            py::object app_name, py::object language) {
    return guarded([&]() -> py::object {
        py::dict body;
        body["email"] = email;
        body["password"] = password;
        body["nickname"] = nickname;
        body["language"] = language;
        body["app_name"] = app_name;
        py::object reply = call_server(self, "POST", "/register/", body, false);
        if (status_in(status_of(reply), {200, 201})) {
            log_info("Registration successful");
        } else {
            log_error("Registration failed: %s", failure_summary_of(reply, reply.attr("json")()));
        }
        return reply;
    }, [&](const py::object& error) -> py::object {
        log_error(" Exception during register: %s", error);
        return localized_offline_answer(self, "unexpected_error");
    });
}

// Checks the mailed code and, when the answer brings tokens, signs the user in as login does. It
// returns plain data: the server's body or a failure record.
py::object verify_email_code(py::object self, py::object email, py::object code, py::object language,
                             py::object install_id) {
    return guarded([&]() -> py::object {
        py::dict body;
        // The address is trimmed and put in lower case, so stray spaces or capitals typed by the
        // user do not matter.
        body["email"] = email.attr("strip")().attr("lower")();
        // The code may come as a number or as text; " 4821 " and 4821 both go out as "4821".
        body["code"] = py::str(code).attr("strip")();
        body["language"] = language;
        body["install_id"] = install_id;
        py::object reply = call_server(self, "POST", "/auth/verify-code/", body, false);
        py::object data = reply.attr("json")();
        if (status_in(status_of(reply), {200, 201})) {
            // A successful answer may come without tokens; it is returned unchanged and the stored
            // tokens stay as they were.
            if (data.contains("access_token")) {
                self.attr("token_manager").attr("save_tokens")(data["access_token"], data["refresh_token"]);
            }
            return data;
        }
        return failure_record(member_or(data, "error", localized(self, "verification_failed")));
    }, [&](const py::object& error) -> py::object {
        // An unreadable body or an email of None also ends here, so "connection_error" covers more
        // than network trouble.
        log_error_with_trace("verify_email_code failed: %s", py::make_tuple(error), error);
        return failure_record(localized(self, "connection_error"));
    });
}

py::object resend_email_code(py::object self, py::object email) {
    return guarded([&]() -> py::object {
        py::dict body;
        body["email"] = email;
        py::object reply = call_server(self, "POST", "/auth/resend-email-code/", body, false);
        py::object data;
        // Separates an unreadable answer from other failures, so that its raw text can be logged
        // and the caller gets a message of its own.
        try {
            data = reply.attr("json")();
        } catch (py::error_already_set& e) {
            // JSON decoding errors are ValueErrors; anything else goes on to the outer handler.
            if (!e.matches(PyExc_ValueError)) throw;
            log_error("[resend_email_code] Invalid JSON response: %s", reply.attr("text"));
            return failure_record(py::str("Invalid server response."));
        }
        if (status_in(status_of(reply), {200, 201})) return data;
        log_error("[resend_email_code] Failed: %s", failure_summary_of(reply, data));
        return failure_record(member_or(data, "error", py::str("Failed to resend verification code.")));
    }, [](const py::object& error) -> py::object {
        log_error_with_trace("[resend_email_code] Exception", py::tuple(), error);
        // The caller sees the exception's own text here, not a localized message.
        return failure_record(py::str(error));
    });
}

// Posts the deletion directly, with its own longer time-out. The token is renewed first
// when it is about to run out, and once more when the server refuses it, so a deletion is not
// refused for an expired token.
py::object cancel_account(py::object self, py::object reason, py::object platform, py::object app_version,
                          py::object language) {
    py::dict body;
    body["reason"] = reason;
    body["platform"] = platform;
    body["app_version"] = app_version;
    // The language travels as "locale" in this call, while the other calls in this group name it
    // "language".
    body["locale"] = language;
    py::object status = guarded([&]() -> py::object {
        // Must come before the headers are filled, because they copy the access token as it stands
        // at that moment.
        self.attr("token_manager").attr("refresh_if_needed")();
        py::dict headers;
        fill_common_headers(self, headers, true);
        py::dict options;
        options["json"] = body;
        core::http::Request outgoing = build_outgoing(py::str("POST"), full_url(self, py::str("/account/cancel/")),
                                                      headers, options, timeout_setting("_CANCEL_TIMEOUT"));
        // May replace the token in both outgoing and headers and send the request a second time.
        py::object reply = send_renewing_once(self.attr("token_manager"), outgoing, headers);
        if (truthy(reply.attr("ok"))) return py::str("Account deleted.");
        // json_or_empty keeps a body that is not JSON from raising here, so the refusal below
        // still reports the server's text.
        log_error("Error cancel failed: %s", failure_summary_of(reply, json_or_empty(reply)));
        return py::str("Error cancel failed: {}").format(reply.attr("text"));
    }, [](const py::object& error) -> py::object {
        py::object status = py::str("Error cancel: {}").format(error);
        log_error("%s", status);
        return status;
    });
    // Success, refusal and exception all arrive here as text, which is kept on the client and also
    // returned.
    self.attr("status") = status;
    return status;
}

}  // namespace

// An omitted install_id or nickname is still placed in the body, as None. The C++ function is
// called register_account because register is a reserved word.
void add_account_calls(toolkit::ClassBuilder& cls) {
    cls.method("get_game_params", &get_game_params, py::arg("self"))
        .method("login", &login, py::arg("self"), py::arg("email"), py::arg("password"), py::arg("language") = "en",
                py::arg("install_id") = py::none())
        .method("logout", &logout, py::arg("self"))
        .method("register", &register_account, py::arg("self"), py::arg("email"), py::arg("password"),
                py::arg("nickname") = py::none(), py::arg("app_name") = "", py::arg("language") = "en")
        .method("verify_email_code", &verify_email_code, py::arg("self"), py::arg("email"), py::arg("code"),
                py::arg("language") = "en", py::arg("install_id") = py::none())
        .method("resend_email_code", &resend_email_code, py::arg("self"), py::arg("email"))
        .method("cancel_account", &cancel_account, py::arg("self"), py::arg("reason") = "no_reason",
                py::arg("platform") = "unknown", py::arg("app_version") = "1.0", py::arg("language") = "en");
}

}  // namespace quorv::netclient
