// OAuth_Callback_Local_Handler: serves the desktop sign-in redirect on a loopback port. The
// state of a sign-in flow is class-level: one flow at a time for the whole process.
#include <string>

#include "quorvan/module_state.hpp"
#include "quorvan/signin/redirect_values.hpp"
#include "quorvan/signin/signin.hpp"
#include "quorvan/signin/signin_texts.hpp"
#include "toolkit/class_builder.hpp"

namespace quorv::quorvan::signin {

namespace {

// A connection that sends nothing (a browser's pre-connect) is closed after this long, so
// it cannot hold the one-request-at-a-time server.
constexpr double kIdleConnectionSeconds = 2.0;

// The server makes a new handler instance for each request, so flow values are written to the
// class, where the serve loop and run_loopback_flow read them.
py::object handler_class() { return global("OAuth_Callback_Local_Handler"); }

// Takes the lock without waiting. When another flow holds it, this returns false before touching a
// field, so the running flow keeps its mode and state.
bool begin_flow(const py::object& cls, const py::str& mode, const py::str& state) {
    if (!cls.attr("flow_lock").attr("acquire")(py::arg("blocking") = false).cast<bool>()) return false;
    cls.attr("flow_active") = true;
    cls.attr("mode") = mode;
    cls.attr("state_expected") = state;
    // end_flow leaves these three as they were. Without the reset, an old value would end the new
    // serve loop after its first request and be returned as this flow's outcome.
    cls.attr("auth_code") = py::none();
    cls.attr("result") = py::none();
    cls.attr("auth_error") = py::none();
    return true;
}

// Clears the expected state before the lock is released, so it cannot wipe the state of a flow
// that begins right after. The results stay readable.
void end_flow(const py::object& cls) {
    cls.attr("flow_active") = false;
    cls.attr("state_expected") = py::none();
    py::object lock = cls.attr("flow_lock");
    // Releasing an unlocked threading.Lock raises RuntimeError; the test lets end_flow run when no
    // flow was begun.
    if (lock.attr("locked")().cast<bool>()) lock.attr("release")();
}

// `message` goes into the HTML as it stands. do_get passes page texts only and no value from the
// redirect; keep it so.
void reply(const py::object& self, int status, const char* title, const py::str& message) {
    py::str page = py::str(std::string("<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>") + title +
                           "</title></head>\n<body style=\"font-family: system-ui; padding: 24px;\">\n  <h3>") +
                   message + py::str("</h3>\n</body></html>");
    py::bytes body = page.attr("encode")("utf-8");
    self.attr("send_response")(status);
    self.attr("send_header")("Content-Type", "text/html; charset=utf-8");
    // Counts the encoded bytes, not the characters: "é" is one character but two bytes, and a
    // length too small would cut the page short.
    self.attr("send_header")("Content-Length", py::str(py::int_(py::len(body))));
    self.attr("end_headers")();
    self.attr("wfile").attr("write")(body);
}

void reply_ok(const py::object& self, const py::str& message) { reply(self, 200, "Done", message); }
void reply_bad(const py::object& self, const py::str& message) { reply(self, 400, "Error", message); }

// Mode "tokens": the record the redirect carries, or none when it carries no token.
py::object tokens_result(const py::dict& query, const py::object& state) {
    py::object access_token = query_value(query, "access_token");
    py::object ticket = query_value(query, "apple_login_ticket");
    py::object identity = query_value(query, "identity_token");
    if (identity.is_none()) identity = query_value(query, "id_token");
    // The first kind present decides: a redirect with both an access token and a ticket yields the
    // token record only. `refresh_token` may be None in it.
    if (!access_token.is_none()) {
        return record_of({{"access_token", access_token}, {"refresh_token", query_value(query, "refresh_token")}});
    }
    if (!ticket.is_none()) {
        return record_of({{"provider", py::str("apple")},
                          {"platform", query_value(query, "platform")},
                          {"apple_login_ticket", ticket},
                          {"state", state}});
    }
    if (!identity.is_none()) {
        // The token is stored under both names, whichever of the two the redirect used;
        // `identity_token` wins when both came.
        return record_of({{"provider", py::str("apple")},
                          {"identity_token", identity},
                          {"id_token", identity},
                          {"code", query_value(query, "code")},
                          {"state", state}});
    }
    return py::none();
}

// Each request for /callback sets `auth_error`, `auth_code` or `result` on the class, and the
// serve loop looks at these after every request to decide whether to stop.
void do_get(const py::object& self) {
    py::object target = split_address(self.attr("path"));
    // Browsers also ask for things like /favicon.ico. An empty 204 that sets no field keeps the
    // loop waiting for the real redirect.
    if (!py::object(target.attr("path")).equal(py::str("/callback"))) {
        self.attr("send_response")(204);
        self.attr("end_headers")();
        return;
    }
    py::dict query = first_values(target.attr("query"));
    py::object cls = handler_class();
    py::object error = query_value(query, "error");
    // A refusal at the provider is an expected end, so the browser gets a 200 page while the flow
    // sees `auth_error`.
    if (!error.is_none()) {
        cls.attr("auth_error") = error;
        reply_ok(self, localized(kPageCanceled));
        return;
    }
    py::object state = query_value(query, "state");
    py::object expected = cls.attr("state_expected");
    // A redirect without a state counts as a mismatch here, since same_secret is false for None.
    if (py::bool_(expected) && !same_secret(state, expected)) {
        cls.attr("auth_error") = "state_mismatch";
        reply_bad(self, localized(kPageStateMismatch));
        return;
    }
    py::object mode = cls.attr("mode");
    if (mode.equal(py::str("code"))) {
        py::object code = query_value(query, "code");
        if (code.is_none()) {
            cls.attr("auth_error") = "missing_code";
            reply_bad(self, localized(kPageMissingCode));
            return;
        }
        // Stored before the page is written: if the browser hangs up early and the write fails,
        // the flow still has its code.
        cls.attr("auth_code") = code;
    } else if (mode.equal(py::str("tokens"))) {
        py::object result = tokens_result(query, state);
        if (result.is_none()) {
            cls.attr("auth_error") = "missing_login_token";
            reply_bad(self, localized(kPageMissingToken));
            return;
        }
        cls.attr("result") = result;
    } else {
        // begin_flow takes any mode text unchecked, so a wrong one shows up only here, when the
        // redirect arrives.
        cls.attr("auth_error") = "invalid_oauth_handler_mode";
        reply_bad(self, py::str(kPageInvalidMode));
        return;
    }
    reply_ok(self, localized(kPageComplete));
}

}  // namespace

// The attributes are class-level defaults shared by all requests, with one lock for the process.
// `timeout` is the name the base class reads to limit each connection's socket. log_message is
// replaced by an empty body because the inherited one prints the request line, whose query holds
// codes and tokens, to stderr.
void declare_oauth_callback_local_handler(py::module_&) {
    toolkit::ClassBuilder builder("OAuth_Callback_Local_Handler", kModuleName,
                                  {import_name("http.server", "BaseHTTPRequestHandler")});
    builder.attribute("flow_lock", import_name("threading", "Lock")())
        .attribute("flow_active", py::bool_(false))
        .attribute("mode", py::str("code"))
        .attribute("state_expected", py::none())
        .attribute("auth_code", py::none())
        .attribute("result", py::none())
        .attribute("auth_error", py::none())
        .attribute("timeout", py::float_(kIdleConnectionSeconds))
        .classmethod("begin_flow", &begin_flow, py::arg("cls"), py::arg("mode"), py::arg("state"))
        .classmethod("end_flow", &end_flow, py::arg("cls"))
        .method("do_GET", &do_get, py::arg("self"))
        .method("_reply_ok", &reply_ok, py::arg("self"), py::arg("msg"))
        .method("_reply_bad", &reply_bad, py::arg("self"), py::arg("msg"))
        .method("log_message", [](const py::object&, const py::object&, const py::args&) {}, py::arg("self"),
                py::arg("format"));
    bind_class(builder.build());
}

}  // namespace quorv::quorvan::signin
