// The trick loop: the seats prepared once, then trick after trick, each begun with the
// round snapshot that the save command stores.
#include <string>

#include "quorvan/app/refused_profile_fields.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/round/py_values.hpp"
#include "quorvan/round/round_control.hpp"
#include "quorvan/round/round_engine.hpp"
#include "quorvan/round/table_updates.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::round {

namespace {

py::object deep(const py::handle& value) { return deep_copy(value); }

// GameScreen.game_state: the round as it stands at the start of this trick, from copies.
py::dict round_snapshot() {
    // int() drops the fraction, so the id ends in whole seconds: 1700.9 gives 1700.
    const long now = py::int_(import_name("time", "time")()).cast<long>();
    py::dict state;
    state["game_state_id"] = py::str("Quorv-" + std::string(py::str(app::own_nickname())) + "-" +
                                     std::to_string(now));
    state["is_called"] = screen_attr("is_called");
    state["called_suit"] = global("called_suit");
    state["host_player"] = screen_attr("host_player");
    state["is_anti_called"] = global("is_anti_called");
    state["anti_called_trump"] = global("anti_called_trump");
    // Nested containers are copied in depth; with shared references, a later change made in place
    // to a hand or the history would also change the snapshot.
    state["bottom_cards"] = deep(screen_attr("bottom_cards"));
    state["trump_rank"] = screen_attr("trump_rank");
    state["trump_suit"] = screen_attr("trump_suit");
    state["saved_scores"] = deep(global("saved_scores"));
    state["saved_hands"] = deep(global("saved_hands"));
    state["saved_partners"] = deep(global("saved_partners"));
    state["saved_teams"] = deep(global("saved_teams"));
    state["saved_trick_winner"] = global("saved_trick_winner");
    state["trick_history"] = deep(global("trick_history"));
    state["is_partner_revealed"] = global("is_partner_revealed");
    state["suit_empty_players"] = deep(global("suit_empty_players"));
    return state;
}

// One empty hand is enough to end the loop. `bots` has an entry for each seat number from 0 to 3,
// the person's included.
bool every_seat_holds_cards(const RoundContext& round) {
    for (auto seat : round.bots) {
        if (py::len(seat.attr("hand")) == 0) return false;
    }
    return true;
}

// Brings the seats to the state the first trick needs, taking the first leader from
// saved_trick_winner. The partners and teams are published as globals here because round_snapshot
// reads them at the start of every trick, so this has to run before the first snapshot.
void prepare_seats(RoundContext& round) {
    round.trick_winner = global("saved_trick_winner");
    py::object human = screen_attr("human_player");
    human.attr("ready_to_show_trick_history").attr("clear")();
    round.called_card = py::make_tuple(screen_attr("trump_rank"), global("called_suit"));
    py::list partners;
    for (auto seat : round.bots) partners.append(seat.attr("partner_id"));
    set_global("saved_partners", partners);
    py::object defense = global("defense_team"), attack = global("attack_team");
    set_global("saved_teams", py::list(py::make_tuple(defense, attack)));
    for (auto seat : attack) round.bots[seat].attr("in_attack_team") = true;
    toolkit::log_debug("Defense team: %s, Attack team: %s", defense, attack);
    // True only when the person is the lone defender: with defense [2] and attack [0, 1, 3], the
    // person must sit at 2. It reads the flag the loop above sets, so the teams have to be marked
    // first.
    round.is_1v3 = py::len(defense) == 1 && !py::bool_(human.attr("in_attack_team"));
    py::object key = sort_key(screen_attr("trump_suit"), screen_attr("trump_rank"));
    for (auto seat : round.bots) seat.attr("hand") = sorted_hand(seat.attr("hand"), key);
    human.attr("selected_cards").attr("clear")();
    // Set last, so whatever waits for this event finds the hands sorted and no card left selected.
    human.attr("ready_to_play").attr("set")();
}

// The last min(len(trick_history), num_tricks_chosen) tricks, oldest first.
py::list tricks_to_show() {
    py::list history = global("trick_history");
    const auto total = static_cast<long>(py::len(history));
    // Clamped at both ends: with 5 tricks played, a choice of 3 gives the slice 2 to 5, a choice
    // of 8 gives all five, and a negative choice gives an empty list.
    const long count = std::min(total, std::max(0L, global("num_tricks_chosen").cast<long>()));
    return history[py::slice(total - count, total, 1)];
}

// The person asked for past tricks while a bot is about to play.
void serve_history_request(const RoundContext& round, const py::list& trick) {
    screen_attr("replay_tricks")(tricks_to_show(), trick);
    round::sleep(2.0);
    show_message(round.table, py::str(""));
    // Cleared after the first pause, so a request repeated during those two seconds is dropped
    // with this one. One made during the next three seconds stands until the check before a later
    // bot's turn.
    screen_attr("human_player").attr("ready_to_show_trick_history").attr("clear")();
    round::sleep(3.0);
}

// The widgets a trick leaves behind are collected while the table waits between tricks, so
// the round's garbage never piles up into one long collection in the middle of a frame.
void collect_trick_garbage() { py::module_::import("gc").attr("collect")(); }

}  // namespace

// Returns false as soon as play_turn does, leaving that trick uncompleted. True means that the
// loop ended between tricks, either because a hand ran out or because shutdown was set.
bool play_tricks(RoundContext& round) {
    prepare_seats(round);
    while (every_seat_holds_cards(round) && !shutdown_set()) {
        // Taken before any card of the trick is played, so a game saved in mid-trick goes back to
        // that trick's start.
        set_screen_attr("game_state", round_snapshot());
        Turn turn{0, 0, py::list(), -1};
        set_disabled(round.table, "play_button", false);
        set_disabled(round.table, "auto_play_button", false);
        show_message(round.table, py::str(""));
        for (int i = 0; i < 4; ++i) {
            turn.position = i;
            // Seats follow the leader in a circle: when seat 2 leads, the order is 2, 3, 0, 1.
            turn.player = static_cast<int>((round.trick_winner.cast<long>() + i) % 4);
            set_screen_attr("current_player", py::int_(turn.player));
            toolkit::log_debug("Player %s has %s cards.", turn.player, py::len(round.bots[py::int_(turn.player)].attr("hand")));
            py::object human = screen_attr("human_player");
            // A request still set when the person's own turn comes is not served here; it waits
            // for a bot's turn.
            if (human.attr("ready_to_show_trick_history").attr("is_set")().cast<bool>() &&
                !same_value(human.attr("player_id"), py::int_(turn.player))) {
                serve_history_request(round, turn.trick);
            }
            if (!play_turn(round, turn)) return false;
        }
        complete_trick(round, turn.trick);
        collect_trick_garbage();
        // The winner becomes the base of the next trick's seat order, and of nothing in the trick
        // just played.
        round.trick_winner = round.last_winner;
    }
    return true;
}

}  // namespace quorv::quorvan::round
