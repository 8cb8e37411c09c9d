// PresenceWebSocketManager and GameTableWebSocketManager: plain classes whose callers set
// and read their attributes; start() begins a run, stop()/disconnect() end it at once.
#include <chrono>
#include <cmath>
#include <string>

#include "core/http/ca_bundle.hpp"
#include "outside/sockethub/managers.hpp"
#include "toolkit/class_builder.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/released_gil.hpp"
#include "toolkit/threads.hpp"

namespace quorv::sockethub {

namespace {

// Accepts what Python's float() accepts, so the text "30" works too, and names the setting in its
// errors.
std::chrono::milliseconds checked_interval(const py::handle& seconds_value, const char* name = "ping_interval") {
    double seconds = 0.0;
    try {
        seconds = py::float_(py::reinterpret_borrow<py::object>(seconds_value)).cast<double>();
    } catch (py::error_already_set&) {
        throw py::type_error(std::string(name) + " must be a number of seconds");
    }
    // NaN is not caught by `<= 0.0`, so finiteness is tested as well, before the conversion to an
    // integer.
    if (!std::isfinite(seconds) || seconds <= 0.0) {
        throw py::value_error(std::string(name) + " must be a positive number of seconds");
    }
    // Rounding up keeps a tiny positive interval from becoming zero: 0.0004 seconds gives 1 ms.
    return std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000.0)));
}

// The module's reconnection and handshake timing, read at each start (tests shorten it).
constexpr const char* kFirstDelay = "_reconnect_first_delay";
constexpr const char* kDelayCap = "_reconnect_delay_cap";
constexpr const char* kJitter = "_reconnect_jitter";
constexpr const char* kHandshakeTimeout = "_handshake_timeout";

double seconds_of(std::chrono::milliseconds span) { return static_cast<double>(span.count()) / 1000.0; }

void read_timing(core::ws::EngineOptions& options) {
    py::module_ module = py::module_::import(kModuleName);
    options.first_retry = checked_interval(module.attr(kFirstDelay), kFirstDelay);
    options.retry_cap = checked_interval(module.attr(kDelayCap), kDelayCap);
    // The jitter is read as a plain number, without the check for a positive number of seconds
    // that the other three go through.
    options.retry_jitter = py::float_(module.attr(kJitter)).cast<double>();
    options.handshake_timeout = checked_interval(module.attr(kHandshakeTimeout), kHandshakeTimeout);
}

// The returned pointer shares ownership, so a caller can go on using the run even if `_run` is set
// to None meanwhile.
std::shared_ptr<Run> current_run(const py::object& self) {
    py::object run = self.attr("_run");
    return run.is_none() ? nullptr : run.cast<std::shared_ptr<Run>>();
}

void start_run(py::object self, Channel channel) {
    // A second start during an active run changes nothing; a run that has ended is replaced by a
    // new one.
    if (auto run = current_run(self); run && run->active()) return;
    core::ws::EngineOptions options;
    // Checked again although the constructor did so, because callers may have assigned another
    // `ping_interval` since.
    options.ping_interval = checked_interval(self.attr("ping_interval"));
    // 1000 is the WebSocket code for a normal closure. It and the kick code are passed as final,
    // as opposed to closures after which the socket reconnects.
    options.final_close_codes = {1000, kKickedCloseCode};
    options.ca_bundle = core::http::ca_bundle_from_environment();
    read_timing(options);
    auto run = std::make_shared<Run>(std::move(options));
    register_run(run);
    self.attr("_run") = py::cast(run);
    // The lambda captures only the channel. Manager and run come in as thread arguments, so the
    // thread holds its own references and both outlive a stop_run() that clears `_run`.
    py::object target = py::cpp_function([channel](py::object manager, std::shared_ptr<Run> r) {
        deliver(std::move(manager), channel, std::move(r));
    });
    py::object thread = toolkit::start_thread(target, true, py::make_tuple(self, run),
                                              channel == Channel::Presence ? "presence-socket" : "table-socket");
    // Kept so that close_everything_at_exit() can join the thread later.
    py::module_::import(kModuleName).attr("_delivery_threads").attr("append")(thread);
    // Comes last: settings that fail their checks, or a thread that cannot be started, raise
    // before the run begins.
    run->start();
}

void stop_run(py::object self) {
    // The delivery thread tests stopped() after each wait, so a happening it takes after the stop
    // is not handled. Calling this without a run is harmless, and clearing `_run` lets the next
    // start build a new one.
    if (auto run = current_run(self)) run->stop();
    self.attr("_run") = py::none();
}

// One message of the table socket: {"type": kind, "data": data}.
void send_action(py::object self, const char* kind, py::dict data) {
    // Without an active run the action is logged and dropped, not kept for a later connection.
    // With a run whose connection is not open, the engine hands the frame back and the delivery
    // thread logs it by its "type".
    auto run = current_run(self);
    if (!run || !run->active()) {
        toolkit::log_warning("Table socket is not open; %s not sent.", kind);
        return;
    }
    py::dict message;
    message["type"] = kind;
    message["data"] = std::move(data);
    py::object text = py::module_::import("json").attr("dumps")(message, py::arg("ensure_ascii") = false);
    run->engine().send(text.cast<std::string>());
}

void init_presence(py::object self, py::object api_client, py::object device_id, py::object ws_path,
                   py::object ping_interval, py::object on_status, py::object on_event, py::object on_kicked,
                   py::object socket_base) {
    // Called only for its errors: a bad interval fails the construction before any attribute is
    // set. The value is stored as given and converted at start.
    checked_interval(ping_interval);
    self.attr("api_client") = api_client;
    self.attr("device_id") = device_id;
    self.attr("ws_path") = ws_path;
    self.attr("ping_interval") = ping_interval;
    self.attr("on_status") = on_status;
    self.attr("on_event") = on_event;
    self.attr("on_kicked") = on_kicked;
    self.attr("socket_base") = socket_base;
    // Read again for each connection attempt, so an id assigned later goes out as X-Session-ID
    // from the next attempt on.
    self.attr("_session_id") = py::none();
    self.attr("_run") = py::none();
}

void init_table(py::object self, py::object api_client, py::object table_id, py::object ws_path_tpl,
                py::object ping_interval, py::object on_status, py::object on_event, py::object socket_base) {
    // Same early check as for presence. There is no `on_kicked` here, because the delivery code
    // reads that attribute only on the presence channel.
    checked_interval(ping_interval);
    self.attr("api_client") = api_client;
    self.attr("table_id") = table_id;
    self.attr("ws_path_tpl") = ws_path_tpl;
    self.attr("ping_interval") = ping_interval;
    self.attr("on_status") = on_status;
    self.attr("on_event") = on_event;
    self.attr("socket_base") = socket_base;
    self.attr("_run") = py::none();
}

py::dict fields(std::initializer_list<std::pair<const char*, py::object>> entries) {
    py::dict data;
    for (const auto& [key, value] : entries) data[key] = value;
    return data;
}

}  // namespace

void register_managers(py::module_& m) {
    // Registered without methods, just so that a run can be stored in the manager's `_run` and
    // passed to the thread; py::cast needs the type to be known.
    py::class_<Run, std::shared_ptr<Run>>(m, "_Run");
    // The engine's own defaults are published as module attributes in seconds, 1500 ms as 1.5 for
    // example, and read_timing() turns them back at each start.
    const core::ws::EngineOptions defaults;
    m.attr(kFirstDelay) = seconds_of(defaults.first_retry);
    m.attr(kDelayCap) = seconds_of(defaults.retry_cap);
    m.attr(kJitter) = defaults.retry_jitter;
    m.attr(kHandshakeTimeout) = seconds_of(defaults.handshake_timeout);

    toolkit::ClassBuilder presence("PresenceWebSocketManager", kModuleName, {toolkit::object_type()});
    // Arguments after `on_kicked` are keyword-only, so `socket_base` cannot be filled by position
    // by mistake.
    presence
        .plain_init(&init_presence, py::arg("self"), py::arg("api_client"), py::arg("device_id") = py::none(),
                    py::arg("ws_path") = "/ws/presence/", py::arg("ping_interval") = 30,
                    py::arg("on_status") = py::none(), py::arg("on_event") = py::none(),
                    py::arg("on_kicked") = py::none(), py::kw_only(), py::arg("socket_base") = py::none())
        .method("start", [](py::object self) { start_run(std::move(self), Channel::Presence); }, py::arg("self"))
        .method("stop", &stop_run, py::arg("self"));
    m.attr("PresenceWebSocketManager") = presence.build();

    toolkit::ClassBuilder table("GameTableWebSocketManager", kModuleName, {toolkit::object_type()});
    table
        .plain_init(&init_table, py::arg("self"), py::arg("api_client"), py::arg("table_id"), py::arg("ws_path_tpl"),
                    py::arg("ping_interval") = 70, py::arg("on_status") = py::none(),
                    py::arg("on_event") = py::none(), py::kw_only(), py::arg("socket_base") = py::none())
        .method("start", [](py::object self) { start_run(std::move(self), Channel::Table); }, py::arg("self"))
        .method("disconnect", &stop_run, py::arg("self"))
        .method("start_game", [](py::object self) { send_action(std::move(self), "start_game", py::dict()); },
                py::arg("self"))
        .method("stop_game", [](py::object self) { send_action(std::move(self), "stop_game", py::dict()); },
                py::arg("self"))
        .method("call_card", [](py::object self, py::object suit, py::object seat_no) {
            // The Python argument is called `my_seat_no`, but the message carries it as "seat_no".
            send_action(std::move(self), "call_card", fields({{"suit", suit}, {"seat_no", seat_no}}));
        }, py::arg("self"), py::arg("suit"), py::arg("my_seat_no"))
        .method("anti_call", [](py::object self, py::object suit) {
            // Called without a suit, this still sends the key, with null as its value.
            send_action(std::move(self), "anti_call", fields({{"suit", suit}}));
        }, py::arg("self"), py::arg("suit") = py::none())
        .method("put_down_bottom", [](py::object self, py::object is_baguo, py::object bottom_cards,
                                      py::object calling_card_counts) {
            send_action(std::move(self), "put_down_bottom",
                        fields({{"is_baguo", is_baguo}, {"bottom_cards", bottom_cards},
                                {"calling_card_counts", calling_card_counts}}));
        }, py::arg("self"), py::arg("is_baguo"), py::arg("bottom_cards"), py::arg("calling_card_counts"))
        .method("play_cards", [](py::object self, py::object cards) {
            send_action(std::move(self), "play_cards", fields({{"cards", cards}}));
        }, py::arg("self"), py::arg("cards"));
    m.attr("GameTableWebSocketManager") = table.build();
}

void close_everything_at_exit() {
    {
        // The delivery threads need the GIL to finish a handler, so holding it while waiting for
        // the runs could deadlock.
        toolkit::ReleasedGil release;
        stop_and_join_all_runs();
    }
    py::list threads = py::module_::import(kModuleName).attr("_delivery_threads");
    // The runs are stopped first, so the threads can leave their loops. The limit holds per
    // thread: three stuck ones delay the exit by about 15 seconds.
    for (py::handle thread : threads) thread.attr("join")(py::arg("timeout") = 5.0);
    // Emptied so that a second call does not wait for the same threads again.
    threads.attr("clear")();
}

}  // namespace quorv::sockethub
