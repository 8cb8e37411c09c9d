// The table socket's handler: the envelope, the table notices, the end of a round, the deal,
// the trump call and other players' counter-calls.
#include "quorvan/module_state.hpp"
#include "quorvan/online/event_entrance.hpp"
#include "quorvan/online/event_tables.hpp"
#include "quorvan/online/online.hpp"
#include "quorvan/online/online_steps.hpp"
#include "quorvan/online/online_texts.hpp"
#include "quorvan/online/round_in_play.hpp"
#include "quorvan/online/socket_status.hpp"
#include "quorvan/round/table_updates.hpp"
#include "quorvan/table/table_access.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::online {

namespace {

using toolkit::OutsideText;

// The delays travel with posted screen updates and hold nothing up; the values named as pauses go
// to pause(), which holds the handler itself before its next step.
constexpr double kFaceUpBottomDelay = 0.1;
constexpr double kClearTricksDelay = 0.5;
constexpr double kDealSoundPause = 1.0;
constexpr double kCallIconDelay = 0.2;
constexpr double kCallPause = 0.3;
constexpr double kDealEndPause = 1.0;
constexpr double kBottomBoxDelay = 0.1;
constexpr double kPickupDelay = 0.2;
constexpr double kFlightDelay = 0.1;
constexpr double kCounterCallPause = 0.5;
// How the cards are drawn, handed as the last argument to update_trick_display and
// update_bottom_display.
constexpr int kFaceDown = 0;
constexpr int kCardBacks = 1;
constexpr int kFaceUp = 2;

// Ends the round and the deal as round_ended does, but leaves the Start and Mute buttons and the
// trick display as they are.
void game_crashed(const Message& m) {
    note_round_over();
    show_line(m.root, localized(kTableCrashed));
    end_deal(m.root);
}

void chat_message(const Message& m) {
    show_line(m.root, shown_field(m.data, "sender_name", OutsideText::Name) + localized(kChatSays) +
                          shown_field(m.data, "message", OutsideText::ChatLine));
}

void mute_message(const Message& m) {
    show_line(m.root, localized(kMutedBefore) + shown_field(m.data, "muted_name", OutsideText::Name) +
                          localized(kMutedAfter));
}

// Only the host's Start button needs turning off here: a guest's was disabled on entering the
// table. The end of the round gives it back through set_manager_buttons.
void table_started(const Message& m) {
    show_line(m.root, localized(kNewRoundStarted));
    if (py::bool_(global("is_table_host"))) post_disabled(m.root.attr("start_button"), true);
}

void table_not_ready(const Message& m) { show_line(m.root, localized(kTableNotReady)); }

// The same rule as on entering a table: the host gets both buttons, a guest neither. The role is
// read when the round ends, not remembered from its start.
void set_manager_buttons(const Message& m) {
    const bool guest = !py::bool_(global("is_table_host"));
    post_disabled(m.root.attr("start_button"), guest);
    post_disabled(m.root.attr("mute_button"), guest);
}

// A reason that is absent or matches none of the cases keeps the general round-ended line; the
// clean-up after the line is the same for every reason.
void round_ended(const Message& m) {
    note_round_over();
    py::object reason = field(m.data, "reason");
    py::object line = localized(kRoundEnded);
    if (is_text(reason, "no_call")) {
        line = localized(kNoCallEnded);
    } else if (is_text(reason, "baguo")) {
        line = global("baguo_message");
        py::object bottom = field(m.data, "bottom_cards");
        // Anything but a non-empty list leaves the bottom cards and their display untouched, so
        // the line about the ending still appears without them.
        if (py::isinstance<py::list>(bottom) && py::len(bottom) > 0) {
            // Stored before the update is posted, because the posted call carries only the drawing
            // mode and not the cards.
            set_screen_attr("bottom_cards", frozen(bottom));
            round::post_screen("update_bottom_display", py::make_tuple(kFaceUp), kFaceUpBottomDelay);
        }
    } else if (is_text(reason, "invalid_play")) {
        line = localized(kInvalidPlayEnded);
    }
    show_line(m.root, line);
    set_manager_buttons(m);
    round::post_screen("clear_trick_display", py::tuple(), kClearTricksDelay);
    end_deal(m.root);
}

void deal_started(const Message& m) {
    note_round_dealt();
    reset_round_for_deal();
    // Leave stays off while the cards are dealt; deal_finished turns it on again, and
    // on_table_status ends the deal if the socket is cut before that message arrives.
    post_disabled(m.root.attr("leave_button"), true);
    round::post_screen("clear_host_label", py::make_tuple(true), 0.0);
    show_line(m.root, localized(kDealing));
    // The user's events of this deal that came first go to their handlers now, after the
    // table's clearing, which would wipe the hand and the bottom turn they show.
    deal_reset_done();
    // A deal left meanwhile keeps quiet: the pause ends the handler.
    pause(kDealSoundPause);
    start_deal_sound();
}

// Shared by a call and an assignment; the flag changes only the wording when the user is the host.
// player_no turns the server's seat into a place at this screen, where 0 is the user: place 0 gets
// the suit line and the trump display, while place 2, say, gets a line with the nickname and its
// own host label.
void announce_call(const Message& m, bool assigned) {
    set_screen_attr("is_called", py::bool_(true));
    set_global("called_suit", field(m.data, "called_suit"));
    set_screen_attr("called_suit", global("called_suit"));
    set_screen_attr("host_player", player_no(field(m.data, "host_player")));
    round::play_sound("sound_call");
    py::object host = screen_attr("host_player");
    py::object line;
    if (host.equal(py::int_(0))) {
        line = localized(assigned ? kAssignedBefore : kCalledBefore) + suit_name(global("called_suit")) +
               localized(kHostAfter);
        round::post_screen("update_trump_display", py::make_tuple(true, false), kCallIconDelay);
    } else {
        line = shown_field(m.data, "nickname", OutsideText::Name) + localized(kOtherCalled);
    }
    show_line(m.root, line);
    py::object host_label = m.root.attr("player_host_label")[host];
    round::set_label_text(host_label, global("player_host_text"));
    // The called card stays hidden: a placeholder drawn as a card back.
    round::post_screen("update_trick_display", py::make_tuple(py::list(), py::none(), py::make_tuple("2", "♠"), kFaceDown),
                       kCallIconDelay, {{1, "host_player"}});
    // Whoever called, the call is settled, so the user's calling buttons all go off.
    for (py::handle button : m.root.attr("calling_buttons")) post_disabled(button, true);
    pause(kCallPause);
}

void card_called(const Message& m) { announce_call(m, false); }
void card_assigned(const Message& m) { announce_call(m, true); }

// Leave and the sound are dealt with before the pause: if the pause ends the handler because the
// table was left, neither stays as it was during the deal.
void deal_finished(const Message& m) {
    post_disabled(m.root.attr("leave_button"), false);
    stop_deal_sound_playing();
    pause(kDealEndPause);
    // Set before the pickup is posted, since that call names this attribute as its source for the
    // player.
    set_screen_attr("host_player", player_no(field(m.data, "host_player")));
    // The box is cleared at 0.1 and the pickup follows at 0.2, so the old cards are gone before
    // the animation starts.
    round::post_method(m.root.attr("bottom_card_box"), "clear_widgets", py::tuple(), kBottomBoxDelay);
    // The pairs give an argument position and the screen attribute meant for it; positions 0 and 1
    // are therefore passed as None.
    round::post_screen("animate_pickup_bottom", py::make_tuple(py::none(), py::none(), "linear"), kPickupDelay,
                       {{0, "host_player"}, {1, "deal_wait_time"}});
}

// The host lays the bottom down: the flight and the redraw share one delay, and the cards are
// drawn as backs, so their faces are not shown.
void card_bottom(const Message& m) {
    set_screen_attr("host_player", player_no(field(m.data, "host_player")));
    round::play_sound("sound_play_card");
    round::post_screen("animate_assign_bottom", py::make_tuple(py::none()), kFlightDelay, {{0, "host_player"}});
    round::post_screen("update_bottom_display", py::make_tuple(kCardBacks), kFlightDelay);
}

// Plays another player's counter-call in steps. Counting from the card shown, the pickup is posted
// at 0.5 and due at 0.6, the laying down is posted at 1.0 and due at 1.1, and the handler returns
// at 1.5, after both have been due.
void anti_call_called(const Message& m) {
    py::object seat = field(m.data, "player");
    // The user's own counter-call comes back here too and is skipped. Both sides are the server's
    // seat numbers, so the comparison must come before player_no converts the seat.
    if (seat.equal(global("my_seat_no"))) return;
    py::object player = player_no(seat);
    py::object trump = field(m.data, "anti_called_trump");
    set_screen_attr("trump_suit", trump);
    py::str nickname = shown_field(m.data, "nickname", OutsideText::Name);
    round::play_sound("sound_anti_call");
    show_line(m.root, nickname + localized(kOtherAntiCalled) + suit_name(trump, trump) +
                          localized(kOtherAntiCalledAfter));
    // A card is a rank and suit pair. A joker fills both places with itself; a suit takes the
    // current trump rank, so rank "7" with "♠" gives ("7", "♠").
    const bool joker = py::list(global("JOKERS")).contains(trump);
    py::tuple card = py::make_tuple(joker ? trump : screen_attr("trump_rank"), trump);
    game_screen().attr("update_trick_display")(py::list(), player, card, kFaceUp);
    pause(kCounterCallPause);
    round::post_method(m.root.attr("bottom_card_box"), "clear_widgets", py::tuple(), kFlightDelay);
    round::post_screen("animate_pickup_bottom", py::make_tuple(player), kFlightDelay);
    round::play_sound("sound_play_card");
    pause(kCounterCallPause);
    round::post_screen("animate_assign_bottom", py::make_tuple(player), kFlightDelay);
    round::play_sound("sound_play_card");
    round::post_screen("update_bottom_display", py::make_tuple(kCardBacks), kFlightDelay);
    pause(kCounterCallPause);
}

// Takes a message from envelope to handler: the socket is checked first, then the type picks the
// list to search, and the handler runs within the visit. A name or type found in no list is
// dropped without a log line.
void on_table_ws_event(const py::object& event) {
    if (!from_table_socket()) {
        toolkit::log_info("Dropped a message of a table socket the user no longer sits at.");
        return;
    }
    const py::object root = screen_attr("game_app").attr("root");
    py::object type;
    py::object data;
    // The envelope may be a dict or an object with attributes; either way a missing type or data
    // becomes None instead of raising.
    if (py::isinstance<py::dict>(event)) {
        type = event.attr("get")("type");
        data = event.attr("get")("data");
    } else {
        type = py::getattr(event, "type", py::none());
        data = py::getattr(event, "data", py::none());
    }
    // Handlers read their fields from the data, so a message without any is dropped whatever its
    // type.
    if (data.is_none()) return;
    const Message message{root, data};
    if (is_text(type, "notify")) {
        py::object name = field(data, "event");
        const Branch* branch = find_branch(deal_and_call_branches(), name);
        if (branch == nullptr) branch = find_branch(trick_branches(), name);
        // The null test must stay first: it guards branch->name and keeps unknown events from
        // reaching the admission check.
        if (branch == nullptr || !admit_table_event(branch->name, data)) return;
        const bool of_round = !outside_rounds(branch->name);
        run_in_visit(*branch, message, visit_of_steps(of_round));
        // Reported only for admitted events that belong to a round, and only after their handler
        // has been run.
        if (of_round) table_event_done();
        return;
    }
    // Other message types skip the admission check and never count as events of a round.
    if (const Branch* branch = find_branch(table_message_branches(), type)) {
        run_in_visit(*branch, message, visit_of_steps(false));
    }
}

}  // namespace

// The list is built once and lives on, so the Branch pointer that on_table_ws_event gets from
// find_branch stays valid while the handler runs. This list is searched before the trick branches,
// so a name in both would be handled here.
const std::vector<Branch>& deal_and_call_branches() {
    static const std::vector<Branch> branches{
        {"game.crashed", &game_crashed},
        {"table.chat_message", &chat_message},
        {"table.mute_message", &mute_message},
        {"table.started", &table_started},
        {"table.not_ready", &table_not_ready},
        {"round.ended", &round_ended},
        {"deal.started", &deal_started},
        {"card.called", &card_called},
        {"card.assigned", &card_assigned},
        {"deal.finished", &deal_finished},
        {"card.bottom", &card_bottom},
        {"anti_call.called", &anti_call_called},
    };
    return branches;
}

// take_seat looks both functions up by these exact names when it builds the table's socket
// manager, so a rename has to be made there as well.
void define_table_events(py::module_& m) {
    m.def("on_table_ws_status", &on_table_status, py::arg("status"),
          "The table socket's status: a cut socket closes the open turn; a refused sign-in signs out.");
    m.def("on_table_ws_event", &on_table_ws_event, py::arg("event"),
          "The table socket's messages: the public side of a round, the seats and the table's end.");
}

}  // namespace quorv::quorvan::online
