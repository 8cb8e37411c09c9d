// A saved round resumes: the seats and the table are rebuilt from the restored state and the
// finished tricks are replayed before the trick loop goes on.
#include <optional>

#include "quorvan/checked_values.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/round/round_control.hpp"
#include "quorvan/round/round_engine.hpp"
#include "quorvan/round/table_updates.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::round {

namespace {

// The host's partner: the first seat of the host's partner list, when that list names one.
std::optional<py::object> host_partner(const py::object& host) {
    py::list partners = global("saved_partners")[host];
    if (py::len(partners) == 0 || !is_whole_number_within(partners[py::int_(0)], 0, 3)) return std::nullopt;
    return py::object(partners[py::int_(0)]);
}

}  // namespace

// The scores and partner marks once the partner is known. Posted after `delay`, so they land
// after the clearing and the host mark posted before them and are what stays on the table.
void show_revealed_scores(double delay) {
    post_screen("update_score_display", py::tuple(), delay);
    post_screen("update_player_score", py::make_tuple(global("saved_scores"), true), delay);
    py::object table = table_widget();
    py::list labels = table.attr("player_host_label");
    py::object host = screen_attr("host_player");
    if (py::len(global("defense_team")) == 2) {
        if (auto partner = host_partner(host)) post_set(labels[*partner], "text", global("player_partner_text_1"), delay);
    } else {
        post_set(labels[host], "text", global("player_partner_text_2"), delay);
    }
}

void resume_saved_round(RoundContext& round) {
    toolkit::log_info("------ Starting from saved game state. ------");
    post_screen("clear_host_label");
    post_method(round.table.attr("bottom_card_box"), "clear_widgets");
    post_screen("clear_trick_display");
    for (auto button : round.table.attr("calling_buttons")) {
        post_set(py::reinterpret_borrow<py::object>(button), "disabled", py::bool_(true));
    }
    round.trump_suit = screen_attr("trump_suit");
    round.trump_rank = screen_attr("trump_rank");
    round.bots = make_round_seats(round.trump_suit, round.trump_rank);
    set_screen_attr("human_player", round.bots[py::int_(0)]);
    py::list hands = global("saved_hands");
    const auto seats = std::min<py::ssize_t>(py::len(hands), 4);
    for (py::ssize_t seat = 0; seat < seats; ++seat) {
        py::object player = round.bots[py::int_(seat)];
        player.attr("score") = global("saved_scores")[py::int_(seat)];
        player.attr("hand") = global("freeze_cards")(hands[py::int_(seat)]);
        player.attr("partner_id") = global("saved_partners")[py::int_(seat)];
        player.attr("suit_empty_players") = global("suit_empty_players");
        player.attr("is_anti_called") = global("is_anti_called");
    }
    py::list teams = global("saved_teams");
    if (py::len(teams) != 2) throw py::value_error("saved_teams must hold the two teams");
    set_global("defense_team", teams[py::int_(0)]);
    set_global("attack_team", teams[py::int_(1)]);
    post_screen("update_hand_display");
    set_screen_attr("is_showing_bottom", py::int_(1));
    post_screen("update_bottom_display", py::make_tuple(py::none()), 0.1, {{0, "is_showing_bottom"}});
    post_screen("update_host_label", py::tuple(), 0.2);
    post_screen("update_trump_display", py::make_tuple(true, true), 0.3);
    if (py::bool_(global("is_partner_revealed"))) {
        show_revealed_scores(0.3);
    } else {
        post_screen("update_player_score", py::make_tuple(global("saved_scores")), 0.3);
    }
    py::list history = global("trick_history");
    if (py::len(history) > 0) screen_attr("replay_tricks")(history);
    round::sleep(2.0);
}

}  // namespace quorv::quorvan::round
