// The delivery thread: credentials for each attempt, then every message and status in the
// order the network thread queued them. An error of one message, callback or attempt is
// logged (with its trace when it has one) and the next happening is delivered as usual:
// nothing ends the thread but the end of the run.
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "core/http/ca_bundle.hpp"
#include "core/ws/address.hpp"
#include "outside/sockethub/managers.hpp"
#include "outside/sockethub/socket_base.hpp"
#include "toolkit/lone_surrogates.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/released_gil.hpp"
#include "toolkit/token_renewal.hpp"

namespace quorv::sockethub {

namespace {

namespace ws = core::ws;

const char* label(Channel channel) { return channel == Channel::Presence ? "Presence" : "Table"; }

// The manager whose delivery runs on this thread; held by deliver() while it runs.
thread_local PyObject* delivering_now = nullptr;

bool truthy(const py::handle& value) { return PyObject_IsTrue(value.ptr()) == 1; }

// The error as logging's exc_info; one raised from C++ code (the game's handlers) has no trace.
py::tuple exc_info_of(py::error_already_set& error) {
    py::object trace = error.trace() ? py::reinterpret_borrow<py::object>(error.trace()) : py::none();
    return py::make_tuple(error.type(), error.value(), trace);
}

// work(); an ordinary error, Python's or C++'s, is logged as "<label> socket <what>: <error>"
// and false returned.
template <typename Work>
bool guarded(Channel channel, const char* what, Work&& work) {
    try {
        work();
        return true;
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_Exception)) throw;
        toolkit::python_logger().attr("error")("%s socket %s: %s", label(channel), what, error.value(),
                                               py::arg("exc_info") = exc_info_of(error));
    } catch (const std::exception& error) {
        toolkit::log_error("%s socket %s: %s", label(channel), what, error.what());
    }
    return false;
}

// callback(*args) unless it is none; an ordinary error is logged and swallowed.
template <typename... Args>
void call_guarded(Channel channel, const py::object& callback, const char* what, Args&&... args) {
    if (callback.is_none()) return;
    const std::string failed = std::string(what) + " handler failed";
    guarded(channel, failed.c_str(), [&] { callback(std::forward<Args>(args)...); });
}

std::string header_value(const py::handle& value, const char* name) {
    std::string text = py::str(value).cast<std::string>();
    if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
        throw py::value_error(std::string("The socket header field ") + name + " holds a line break");
    }
    return text;
}

std::string socket_address(const py::object& manager, Channel channel) {
    const std::string base_text = socket_base_for(manager);
    py::object path = manager.attr(channel == Channel::Presence ? "ws_path" : "ws_path_tpl");
    return ws::join_address(base_text, py::str(path).cast<std::string>());
}

// The fields of one attempt, read now: the token after the store's refresh (also kept in
// `token_sent`), and for presence the session and device ids.
std::vector<ws::Header> attempt_headers(const py::object& manager, Channel channel, toolkit::SentToken& token_sent) {
    std::vector<ws::Header> headers;
    py::object tokens = manager.attr("api_client").attr("token_manager");
    tokens.attr("refresh_if_needed")();
    py::object token = tokens.attr("access_token");
    token_sent = toolkit::token_sent(truthy(token) ? header_value(token, "Authorization") : std::string());
    if (!token_sent.token.empty()) headers.push_back({"Authorization", "Bearer " + token_sent.token});
    if (channel == Channel::Presence) {
        py::object session = manager.attr("_session_id");
        if (truthy(session)) headers.push_back({"X-Session-ID", header_value(session, "X-Session-ID")});
        py::object device = manager.attr("device_id");
        if (truthy(device)) headers.push_back({"X-Device-ID", header_value(device, "X-Device-ID")});
    }
    return headers;
}

// After the server refused `refused`, the access token of the last attempt: a new one, whatever
// its local expiry says. A refused renewal (the store has signed out) ends the socket as
// refused; one that could not be made now is tried again with the next attempt, which
// asks again (renewals asked for until then do not answer for it).
bool renewed_token(const py::object& manager, Run& run, toolkit::SentToken& refused) {
    py::object tokens = manager.attr("api_client").attr("token_manager");
    if (toolkit::renew_refused_token(tokens, refused)) return true;
    refused = toolkit::token_sent(refused.token);
    if (truthy(tokens.attr("get_refresh_token")())) {
        run.engine().skip_attempt({ws::Ending::Kind::Failed, 0, "the access token could not be renewed now"});
    } else {
        run.engine().skip_attempt({ws::Ending::Kind::Refused, 401, "the access token could not be renewed"});
    }
    return false;
}

// An attempt whose address or fields cannot be made ends the engine, which reports that
// end as "closed"; start() may begin again.
void open_attempt(const py::object& manager, Channel channel, Run& run, bool renew, toolkit::SentToken& token_sent) {
    const bool asked = guarded(channel, "cannot connect", [&] {
        if (renew && !renewed_token(manager, run, token_sent)) return;
        std::string url = socket_address(manager, channel);
        std::vector<ws::Header> headers = attempt_headers(manager, channel, token_sent);
        if (toolkit::log_enabled(core::LogLevel::Debug)) {
            py::list names;
            for (const auto& header : headers) names.append(header.name);
            toolkit::log_debug("%s socket connecting to %s with the fields %s", label(channel), url, names);
        }
        run.engine().connect(std::move(url), std::move(headers));
    });
    if (!asked) run.engine().stop();
}

// {"type": ..., "data": ...} as the object the handlers read, its lone surrogates replaced;
// none for anything else.
std::optional<py::object> event_of(Channel channel, const std::string& text) {
    py::object message;
    try {
        message = toolkit::with_surrogates_replaced(py::module_::import("json").attr("loads")(py::str(text)));
    } catch (py::error_already_set& error) {
        // Not JSON (ValueError), or nested deeper than json reads (RecursionError).
        if (!error.matches(PyExc_Exception)) throw;
        toolkit::log_warning("%s socket message is not JSON; ignored.", label(channel));
        return std::nullopt;
    }
    if (!py::isinstance<py::dict>(message) || !message.contains("type")) {
        toolkit::log_warning("%s socket message has no type; ignored.", label(channel));
        return std::nullopt;
    }
    py::dict fields = py::reinterpret_borrow<py::dict>(message);
    return py::module_::import("types").attr("SimpleNamespace")(py::arg("type") = fields["type"],
                                                                 py::arg("data") = fields.attr("get")("data"));
}

// One of our own frames, which the engine did not send: no connection was open.
void report_dropped(Channel channel, const std::string& text) {
    py::object frame = py::module_::import("json").attr("loads")(py::str(text));
    toolkit::log_warning("%s socket is not open; %s not sent.", label(channel), frame.attr("get")("type"));
}

void report_end(const py::object& manager, Channel channel, const Happening& happening) {
    const ws::Ending& ending = happening.ending;
    const std::string why = ws::describe(ending);
    if (happening.retrying) {
        toolkit::log_warning("%s socket %s; reconnecting.", label(channel), why);
        call_guarded(channel, manager.attr("on_status"), "status", "reconnecting");
        return;
    }
    const bool kicked = channel == Channel::Presence && ending.kind == ws::Ending::Kind::ServerClosed &&
                        ending.code == kKickedCloseCode;
    if (kicked) {
        toolkit::log_warning("Presence socket closed: the account signed in elsewhere.");
        call_guarded(channel, manager.attr("on_status"), "status", "kicked");
        call_guarded(channel, manager.attr("on_kicked"), "kick", ending.reason, ending.code);
        return;
    }
    if (ending.kind == ws::Ending::Kind::Refused && ending.code == 401) {
        toolkit::log_warning("%s socket %s: the access token was refused and could not be renewed.", label(channel),
                             why);
        call_guarded(channel, manager.attr("on_status"), "status", "signed_out");
        return;
    }
    toolkit::log_info("%s socket %s.", label(channel), why);
    call_guarded(channel, manager.attr("on_status"), "status", "closed");
}

void handle(const py::object& manager, Channel channel, Run& run, const Happening& happening,
            toolkit::SentToken& token_sent) {
    switch (happening.kind) {
        case Happening::Kind::CredentialsNeeded:
            open_attempt(manager, channel, run, happening.renew, token_sent);
            break;
        case Happening::Kind::Opened:
            toolkit::log_info("%s socket connected.", label(channel));
            call_guarded(channel, manager.attr("on_status"), "status", "connected");
            break;
        case Happening::Kind::Message:
            if (auto event = event_of(channel, happening.text)) {
                call_guarded(channel, manager.attr("on_event"), "event", *event);
            }
            break;
        case Happening::Kind::Dropped:
            report_dropped(channel, happening.text);
            break;
        case Happening::Kind::Ended:
            report_end(manager, channel, happening);
            break;
    }
}

}  // namespace

py::object delivering_manager() {
    return delivering_now == nullptr ? py::none() : py::reinterpret_borrow<py::object>(delivering_now);
}

void deliver(py::object manager, Channel channel, std::shared_ptr<Run> run) {
    toolkit::SentToken token_sent;  // the access token of the run's last attempt
    delivering_now = manager.ptr();
    for (;;) {
        std::optional<Happening> happening;
        {
            toolkit::ReleasedGil release;
            happening = run->next();
        }
        if (!happening || run->stopped()) break;
        // Every handler call and attempt in handle() is guarded on its own, so no handler's
        // error gets here and no test sees this guard go. It stays as the thread's last net
        // for what lies around those calls: reading the callbacks off the manager, building
        // the event, the log lines.
        guarded(channel, "delivery failed", [&] { handle(manager, channel, *run, *happening, token_sent); });
    }
    delivering_now = nullptr;
    toolkit::ReleasedGil release;
    run->engine().join();
}

}  // namespace quorv::sockethub
