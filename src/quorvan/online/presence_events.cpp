// The presence socket's handler: the envelope, and the invitations and join requests. A start
// signed in by stored tokens opens the socket while the table screen is still being built: an
// event that comes meanwhile waits for the screen (start_up_wait.hpp).
#include "quorvan/module_state.hpp"
#include "quorvan/online/event_entrance.hpp"
#include "quorvan/online/event_tables.hpp"
#include "quorvan/online/join_requests.hpp"
#include "quorvan/online/online.hpp"
#include "quorvan/online/online_steps.hpp"
#include "quorvan/online/online_texts.hpp"
#include "quorvan/online/round_in_play.hpp"
#include "quorvan/online/socket_status.hpp"
#include "quorvan/online/start_up_wait.hpp"
#include "quorvan/online/table_entry.hpp"
#include "quorvan/round/table_updates.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::online {

namespace {

// payload[key] as a name is shown, or `fallback` when it is missing, none or empty.
py::str name_or(const py::object& data, const char* key, const char* fallback) {
    py::object name = field(data, key);
    return py::bool_(name) ? toolkit::shown_text(name, toolkit::OutsideText::Name) : py::str(fallback);
}

void table_invite(const Message& m) {
    py::dict keywords;
    keywords["host_id"] = field(m.data, "host_id");
    keywords["host_name"] = name_or(m.data, "host_name", kDefaultHostName);
    keywords["table_id"] = field(m.data, "table_id");
    round::post_module("on_table_invite_popup", py::tuple(), 0.0, keywords);
}

void invite_declined(const Message& m) {
    show_line(m.root, shown_field(m.data, "user_nickname", toolkit::OutsideText::Name) + localized(kInviteDeclined));
}

void join_request(const Message& m) {
    py::object request_id = field(m.data, "request_id");
    if (!py::bool_(request_id)) return;
    py::dict keywords;
    keywords["request_id"] = request_id;
    keywords["requester_nickname"] = name_or(m.data, "requester_nickname", kDefaultRequesterName);
    round::post_module("on_join_request_popup", py::tuple(), 0.0, keywords);
}

// An approval or a ready notice that counts: the user moves to `table_id`, unless they sit
// there already. In a round the user is playing elsewhere they are asked, as an invitation asks.
void enter_approved_table(const py::object& table_id, const py::str& host_name) {
    if (sits_at_table(table_id)) {
        toolkit::log_info("The approved join of table %r is not made: the user sits at it.", table_id);
        return;
    }
    if (round_in_play()) return ask_to_enter(table_id, host_name);
    global("on_enter_table")(table_id);
}

// An answer for no request of the user's still waiting (repeated, late or foreign) moves nobody.
bool answers_own_request(const char* event, const py::object& table_id) {
    if (join_request_waits(table_id)) return true;
    toolkit::log_info("Dropped the presence socket's %s: no join request of the user's waits for table %r.", event,
                      table_id);
    return false;
}

void join_request_result(const Message& m) {
    py::object decision = field(m.data, "decision");
    py::str host_nickname = shown_field(m.data, "host_nickname", toolkit::OutsideText::Name);
    py::object table_id = field(m.data, "table_id");
    if (is_text(decision, "reject")) {
        forget_join_request(table_id);
        show_line(m.root, host_nickname + localized(kJoinRejected));
        return;
    }
    if (!is_text(decision, "approve") || !answers_own_request("table.join_request_result", table_id)) return;
    show_line(m.root, host_nickname + localized(kJoinAccepted));
    if (is_text(field(m.data, "status"), "approved")) {
        forget_join_request(table_id);
        enter_approved_table(table_id, name_or(m.data, "host_nickname", kDefaultHostName));
        return;
    }
    show_line(m.root, localized(kWaitingForRound));
    // Only the single-player table has a new-game button.
    if (py::hasattr(m.root, "new_button")) post_disabled(m.root.attr("new_button"), true);
}

void join_request_ready(const Message& m) {
    py::object table_id = field(m.data, "table_id");
    if (!answers_own_request("table.join_request_ready", table_id)) return;
    forget_join_request(table_id);
    show_line(m.root, localized(kJoiningTable));
    enter_approved_table(table_id, py::str(kDefaultHostName));
}

void on_ws_event(const py::object& ev) {
    if (!is_text(ev.attr("type"), "notify")) return;
    py::object data = ev.attr("data");
    if (data.is_none() || !py::bool_(data)) data = py::dict();
    py::object name = field(data, "event");
    if (!wait_for_start_up([] { return !screen_attr("game_app").is_none(); })) {
        toolkit::log_warning("Dropped the presence socket's %s: the table screen was not built.", name);
        return;
    }
    const Message message{screen_attr("game_app").attr("root"), data};
    if (run_branch(social_branches(), name, message)) return;
    const Branch* round_event = find_branch(private_round_branches(), name);
    if (round_event != nullptr) deliver_private_event(*round_event, message);
}

}  // namespace

const Branch* find_branch(const std::vector<Branch>& branches, const py::object& name) {
    for (const Branch& branch : branches) {
        if (is_text(name, branch.name)) return &branch;
    }
    return nullptr;
}

bool run_branch(const std::vector<Branch>& branches, const py::object& name, const Message& message) {
    const Branch* branch = find_branch(branches, name);
    if (branch != nullptr) branch->run(message);
    return branch != nullptr;
}

const std::vector<Branch>& social_branches() {
    static const std::vector<Branch> branches{
        {"table.invite", &table_invite},
        {"invite.declined", &invite_declined},
        {"table.join_request", &join_request},
        {"table.join_request_result", &join_request_result},
        {"table.join_request_ready", &join_request_ready},
    };
    return branches;
}

void define_presence_events(py::module_& m) {
    m.def("on_ws_status", &on_presence_status, py::arg("status"),
          "The presence socket's status: a refused sign-in that could not be renewed signs out.");
    m.def("on_ws_event", &on_ws_event, py::arg("ev"),
          "The presence socket's messages: invitations, join requests and the user's side of a round.");
}

}  // namespace quorv::quorvan::online
