// Once the trump stands: the called card is shown, the hands are ordered for play and the two
// teams are formed from the holders of the called card.
#include "quorvan/module_state.hpp"
#include "quorvan/round/py_values.hpp"
#include "quorvan/round/round_control.hpp"
#include "quorvan/round/round_engine.hpp"
#include "quorvan/round/table_updates.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::round {

namespace {

// Looks through every seat in the round, the host's included, so a host who holds the called card
// also counts as a holder.
bool someone_holds(const RoundContext& round) {
    for (auto seat : round.bots) {
        if (holds_card(seat.attr("hand"), round.called_card)) return true;
    }
    return false;
}

// Both called cards lie in the bottom: the host defends alone against the other three.
void host_plays_alone(RoundContext& round) {
    py::object host = screen_attr("host_player");
    py::list defense, attack;
    defense.append(host);
    // The attack list must be complete before partners are handed out below. With host 2 and seats
    // 0 to 3, attack is [0, 1, 3]; seat 0 then gets partners [1, 3], while the host's list holds
    // only himself, [2].
    for (auto seat : round.bots) {
        if (!same_value(seat.attr("player_id"), host)) attack.append(seat.attr("player_id"));
    }
    for (auto seat : round.bots) {
        py::list partners;
        if (same_value(seat.attr("player_id"), host)) {
            partners.append(host);
        } else {
            for (auto other : attack) {
                if (!same_value(other, seat.attr("player_id"))) partners.append(other);
            }
        }
        seat.attr("partner_id") = partners;
    }
    toolkit::log_info("Nobody holds the called card %s: the host plays alone.", round.called_card);
    set_global("defense_team", defense);
    set_global("attack_team", attack);
}

void find_teams(RoundContext& round) {
    if (!someone_holds(round)) return host_plays_alone(round);
    // The result is read by position: the seats, the defense team, the attack team. The seats
    // replace round.bots, so later steps must read them from the round again.
    py::tuple found = global("find_partners")(round.bots, round.called_card);
    round.bots = found[0];
    set_global("defense_team", found[1]);
    set_global("attack_team", found[2]);
}

}  // namespace

void form_teams(RoundContext& round) {
    // Set before anything else, because the display, the search for holders and the log all read
    // it from the round.
    round.called_card = py::make_tuple(screen_attr("trump_rank"), global("called_suit"));
    post_screen("update_trick_display", py::make_tuple(py::list(), py::none(), round.called_card, 1), 0.1,
                {{1, "host_player"}});
    py::object names = global("suit_names");
    // A suit without a name adds an empty text; None here would make the string addition fail.
    show_message(round.table, global("reveal_called_card_message") +
                                  names.attr("get")(global("called_suit"), py::str("")) + py::str(" ."));
    post_screen("update_trump_display", py::make_tuple(true, true), 1.0);
    round::sleep(1.0);
    show_message(round.table, py::str(""));
    post_screen("clear_trick_display");
    round::sleep(1.0);
    // One key orders the human's hand and, further down, every seat's hand, so all follow the same
    // trump suit and rank.
    py::object key = sort_key(screen_attr("trump_suit"), screen_attr("trump_rank"));
    py::object human = screen_attr("human_player");
    human.attr("hand") = sorted_hand(human.attr("hand"), key);
    post_screen("update_hand_display");
    round::sleep(1.0);
    find_teams(round);
    // Has to be a list with a place for each player_id by now: clear_game_state leaves None there,
    // and assigning by index does not lengthen a list.
    py::list hands = global("saved_hands");
    // Runs after find_teams, so it prepares the seats that the play will use, even where
    // find_partners returned new ones.
    for (auto seat : round.bots) {
        seat.attr("trump_suit") = screen_attr("trump_suit");
        seat.attr("is_anti_called") = global("is_anti_called");
        seat.attr("hand") = sorted_hand(seat.attr("hand"), key);
        hands[seat.attr("player_id")] = copy_list(seat.attr("hand"));
        toolkit::log_debug("Player %s hand: %s", seat.attr("player_id"), seat.attr("hand"));
    }
    // No trick has been played yet, so the host stands in as the last winner, and the history that
    // recent_tricks reads starts empty.
    set_global("saved_trick_winner", screen_attr("host_player"));
    set_global("trick_history", py::list());
}

}  // namespace quorv::quorvan::round
