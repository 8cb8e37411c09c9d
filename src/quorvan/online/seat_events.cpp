// The table socket's table-level messages: the seats, players joining and leaving, and the
// table's end.
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/online/event_entrance.hpp"
#include "quorvan/online/event_tables.hpp"
#include "quorvan/online/live_turns.hpp"
#include "quorvan/online/online_steps.hpp"
#include "quorvan/online/online_texts.hpp"
#include "quorvan/online/table_entry.hpp"
#include "quorvan/round/round_control.hpp"
#include "quorvan/round/table_updates.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::online {

namespace {

// The player number player_no gives for the user's own place; the other seats are numbered
// relative to it on screen.
constexpr int kLocalPlayer = 0;
constexpr int kPlaceholderTitleLevel = 1;

// A seat without a nickname (none) keeps the one it shows.
void show_seat(const py::object& player, const py::object& nickname, const py::object& avatar,
               const py::object& title_level) {
    // None must pass through untouched, since it tells the display to keep its name; only a real
    // nickname is made into shown text.
    py::object shown = nickname.is_none() ? nickname : toolkit::shown_text(nickname, toolkit::OutsideText::Name);
    round::post_screen("update_player_local_display",
                       py::make_tuple(player, shown, shown_avatar(avatar, player), title_level), 0.0);
}

// Compares the seats sent with the stored table_seats and redraws just the seats whose user
// changed. With the same user_id in both records a seat is skipped; a new user_id draws the new
// record; a user_id of none draws from the stored one. A message without a seats record throws
// before anything changes.
void table_state(const Message& m) {
    py::object seats = field(m.data, "seats");
    if (!py::isinstance<py::dict>(seats)) throw py::value_error("table_state carries no seats record");
    py::object stored = global("table_seats");
    if (seats.equal(stored)) return;
    for (auto item : py::reinterpret_borrow<py::dict>(seats)) {
        py::object key = py::reinterpret_borrow<py::object>(item.first);
        py::object seat = py::reinterpret_borrow<py::object>(item.second);
        py::object old = stored.attr("get")(key, py::dict());
        py::object source = seat;
        if (field(seat, "user_id").is_none()) {
            source = old;
        } else if (key.equal(global("my_seat_no")) || field(seat, "user_id").equal(field(old, "user_id"))) {
            continue;
        }
        show_seat(player_no(key), field(source, "nickname"), field(source, "avatar"), field(source, "title_level"));
    }
    // Stored after the loop: if showing a seat throws, the old record stays, so an equal message
    // sent again is not dropped by the comparison above.
    set_global("table_seats", seats);
}

// Shows one seat's change at once but leaves table_seats alone, so the next table_state still
// compares with the older record.
void table_seat_update(const Message& m) {
    py::object nickname = field(m.data, "nickname");
    py::str shown_nickname = toolkit::shown_text(nickname, toolkit::OutsideText::Name);
    py::object action = field(m.data, "action");
    py::object player = player_no(field(m.data, "seat_no"));
    if (is_text(action, "joined")) {
        show_line(m.root, shown_nickname + localized(kSeatJoined));
        show_seat(player, nickname, field(m.data, "avatar"), field(m.data, "title_level"));
        return;
    }
    if (!is_text(action, "left")) return;
    py::str notice = shown_nickname + localized(kSeatLeft);
    py::object new_host = field(m.data, "new_host_seat_no");
    // The none test has to come first: my_seat_no can itself be none, and two nones would compare
    // equal and make the user host.
    if (!new_host.is_none() && new_host.equal(global("my_seat_no"))) {
        set_global("is_table_host", py::bool_(true));
        show_line(m.root, notice + py::str(" ") + localized(kBecomeManager));
        post_disabled(m.root.attr("start_button"), false);
        post_disabled(m.root.attr("mute_button"), false);
    } else {
        show_line(m.root, notice);
    }
    // The user's own place never gets a placeholder; the notice and any host change above have
    // still been handled.
    if (player.equal(py::int_(kLocalPlayer))) return;
    // Player 3, for example, becomes "Player_3" with default avatar 3 and title level 1.
    show_seat(player, py::str("Player_") + py::str(player), global("avatar_files_default")[player],
              py::int_(kPlaceholderTitleLevel));
}

void nothing(const Message&) {}

void table_dissolved(const Message& m) {
    note_table_end_told();
    // The visit ends here: what shows its end belongs to no visit.
    round::PostsBelongTo table_end{py::none()};
    py::object table_socket = global("table_ws");
    if (!table_socket.is_none()) table_socket.attr("stop_game")();
    // The handlers here replace table_seats whole and do not edit it in place, so the default
    // record stays reusable.
    set_global("table_seats", global("table_seats_default"));
    set_global("my_seat_no", py::none());
    set_global("is_table_host", py::bool_(false));
    give_up_ended_table();
    end_deal(m.root);
    round::post_screen("screen_switch", py::make_tuple(false), 0.0);
    // Posted after the switch, whichever thread this is: the notice stays on the table the
    // user lands on.
    static auto* notice = new py::object(py::cpp_function(&show_message, py::name("show_message")));
    // The text is picked now, in the language set when the message is handled.
    toolkit::post_to_ui(toolkit::bind_partial(*notice, localized(kDissolved)));
}

}  // namespace

// Built once at the first call; the returned reference stays valid afterwards.
const std::vector<Branch>& table_message_branches() {
    static const std::vector<Branch> branches{
        {"table_state", &table_state},
        {"table_seat_update", &table_seat_update},
        {"table_start", &nothing},
        {"table_dissolved", &table_dissolved},
        {"game_state", &nothing},
    };
    return branches;
}

}  // namespace quorv::quorvan::online
