// The host takes up the bottom and puts eight cards down: the person through the Assign
// button, a bot through the card rules.
#include <string>

#include "quorvan/module_state.hpp"
#include "quorvan/round/py_values.hpp"
#include "quorvan/round/round_control.hpp"
#include "quorvan/round/round_engine.hpp"
#include "quorvan/round/table_updates.hpp"
#include "quorvan/table/burial_message.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::round {

namespace {

// A bot keeps both called cards with this many trumps or more.
constexpr std::size_t kKeepBothCalledCards = 15;

// A card is indexed with its rank at 0 and its suit or joker key at 1. The sevens and both jokers
// are the cards that calling_card_counts keeps track of.
bool is_calling_card(const py::handle& card) {
    const std::string rank = py::str(card[py::int_(0)]);
    return rank == "7" || rank == "BJ" || rank == "RJ";
}

// Reads the old count before writing, so a plain dict must already hold the key. Nothing stops a
// negative delta at zero; callers pass -1 only for a called card that is being buried.
void add_count(const py::object& counts, const py::handle& key, long delta) {
    counts[key] = py::int_(counts[key]).cast<long>() + delta;
}

// Built from the trump rank and the called suit at the moment of the call, in the same (rank,
// suit) order as the cards it is compared with.
py::object called_card_of(const RoundContext& round) { return py::make_tuple(round.trump_rank, global("called_suit")); }

// Moves the bottom into the host's hand and leaves in round.bottom_cards what pickup_bottom
// returns second.
void pick_up(RoundContext& round, const py::object& host) {
    // The counts must be raised while round.bottom_cards still holds the cards being taken up,
    // since it is replaced below. A host with one seven of a suit who finds the other here goes
    // from 1 to 2, which later makes that seat able to counter-call.
    for (auto card : round.bottom_cards) {
        if (is_calling_card(card)) add_count(host.attr("calling_card_counts"), card[py::int_(1)], 1);
    }
    post_method(round.table.attr("bottom_card_box"), "clear_widgets");
    set_screen_attr("is_showing_bottom", py::int_(0));
    py::tuple picked = global("pickup_bottom")(host.attr("hand"), round.bottom_cards,
                                               py::arg("trump_suit") = round.trump_suit,
                                               py::arg("trump_rank") = round.trump_rank);
    host.attr("hand") = picked[0];
    round.bottom_cards = picked[1];
    set_screen_attr("bottom_cards", copy_list(round.bottom_cards));
    play_sound("sound_play_card");
    // The tuple holds None at position 0, and the pair ties that position to the screen's
    // host_player.
    post_screen("animate_pickup_bottom", py::make_tuple(py::none()), 0.1, {{0, "host_player"}});
    round::sleep(1.0);
}

// The person chooses the eight cards on the table; false when the round was stopped meanwhile.
bool human_buries(RoundContext& round, const py::object& host) {
    py::object human = screen_attr("human_player");
    post_screen("update_hand_display");
    global("hideshow_assign_button")(false);
    py::object ready = human.attr("ready_to_assign_bottom");
    // Cleared before the wait starts; a signal left set from earlier would end the loop at once,
    // before the person has chosen.
    ready.attr("clear")();
    table::BurialMessage message;
    while (!round::wait_event(ready, 0.1)) {
        show_message(round.table, message.text(human));
        // Checked after each wait that ends without the signal, so a stop leaves before any card
        // has been taken from the hand.
        if (shutdown_set()) return false;
    }
    // selected_cards holds buttons, not cards, so the cards are collected here before the
    // selection is cleared below.
    py::list buried;
    for (auto button : human.attr("selected_cards")) buried.append(button.attr("card"));
    set_screen_attr("bottom_cards", buried);
    const bool called_card_in_bottom = holds_card(buried, called_card_of(round));
    // With one of the called cards buried, is_baguo stays true and the host's count for that suit
    // drops, for example from 2 to 1, so the host can't counter-call with it.
    if (round.is_baguo && called_card_in_bottom) {
        add_count(host.attr("calling_card_counts"), global("called_suit"), -1);
    } else {
        // Reached also when the host held both called cards but buried neither;
        // run_counter_calling would otherwise end the round early.
        round.is_baguo = false;
    }
    py::object hand = host.attr("hand");
    // One removal for each buried card, so a second equal card that was not selected stays in the
    // hand.
    for (auto card : buried) remove_one(hand, card);
    human.attr("selected_cards").attr("clear")();
    post_screen("update_hand_display");
    return true;
}

// Decides first whether a called card may be buried, then lets discard_bottom choose the cards
// under that decision.
void bot_buries(RoundContext& round, const py::object& host) {
    if (round.is_baguo) {
        py::list possible_trumps;
        py::object jokers = global("JOKERS");
        py::object called_suit = global("called_suit");
        for (auto card : host.attr("hand")) {
            py::object rank = card[py::int_(0)];
            // The tests are joined by "or", so a card that has both the trump rank and the called
            // suit counts once.
            if (jokers.attr("__contains__")(rank).cast<bool>() || same_value(rank, round.trump_rank) ||
                same_value(card[py::int_(1)], called_suit)) {
                possible_trumps.append(card);
            }
        }
        toolkit::log_debug("Possible trump cards for player %s: %s", host.attr("player_id"), possible_trumps);
        // With 15 possible trumps is_baguo turns false and the count stays; with 14 it remains
        // true and the count is lowered, even though the discard itself happens only afterwards.
        if (py::len(possible_trumps) >= kKeepBothCalledCards) {
            round.is_baguo = false;
        } else {
            add_count(host.attr("calling_card_counts"), called_suit, -1);
        }
    }
    py::tuple discarded = global("discard_bottom")(host.attr("hand"), py::arg("trump_suit") = round.trump_suit,
                                                   py::arg("trump_rank") = round.trump_rank,
                                                   py::arg("is_baguo") = round.is_baguo,
                                                   py::arg("called_suit") = global("called_suit"));
    host.attr("hand") = discarded[0];
    round.bottom_cards = discarded[1];
    set_screen_attr("bottom_cards", copy_list(round.bottom_cards));
}

}  // namespace

// Returns false only when the round was stopped while the person was choosing; a bot host always
// gets through to the end.
bool exchange_bottom(RoundContext& round) {
    py::object host = round.bots[screen_attr("host_player")];
    pick_up(round, host);
    // Asked only after the pickup, so that the hand being checked includes the cards from the
    // bottom.
    round.is_baguo = py::bool_(screen_attr("check_baguo")(host.attr("hand"), global("called_suit"), round.trump_rank));
    if (same_value(screen_attr("host_player"), screen_attr("human_player").attr("player_id"))) {
        if (!human_buries(round, host)) return false;
    } else {
        bot_buries(round, host);
    }
    play_sound("sound_play_card");
    post_screen("animate_assign_bottom", py::make_tuple(py::none()), 0.1, {{0, "host_player"}});
    set_screen_attr("is_showing_bottom", py::int_(1));
    post_screen("update_bottom_display", py::make_tuple(py::none()), 0.1, {{0, "is_showing_bottom"}});
    round::sleep(0.5);
    return true;
}

}  // namespace quorv::quorvan::round
