// The end of every trick (stored, scored, credited to its winner) and the score of the round:
// the bottom's points for the attackers, times two to the size of the last trick.
#include <algorithm>

#include "quorvan/module_state.hpp"
#include "quorvan/round/round.hpp"
#include "quorvan/round/round_control.hpp"
#include "quorvan/round/round_engine.hpp"
#include "quorvan/round/table_updates.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::round {

namespace {

bool in_team(const char* team, const py::handle& seat) {
    return global(team).attr("__contains__")(seat).cast<bool>();
}

void send_progress(long table_score, long bottom_score, long last_trick_length) {
    py::dict record;
    record["table_score"] = table_score;
    record["bottom_score"] = bottom_score;
    record["last_trick_length"] = last_trick_length;
    global("api_client").attr("update_game_progress")(record);
    check_round();
    round::sleep(1.0);
}

}  // namespace

void complete_trick(RoundContext& round, const py::list& trick) {
    global("trick_history").attr("append")(copy_list(trick));
    set_screen_attr("trick_in_progress", py::list());
    const long score = global("calculate_score")(trick).cast<long>();
    py::object winner = global("get_winner")(trick, screen_attr("trump_suit"), screen_attr("trump_rank"));
    py::object winning_seat = round.bots[winner];
    winning_seat.attr("score") = winning_seat.attr("score").cast<long>() + score;
    if (in_team("attack_team", winner)) {
        set_screen_attr("total_attack_score", py::int_(screen_attr("total_attack_score").cast<long>() + score));
    }
    py::list scores, hands;
    for (auto seat : round.bots) {
        scores.append(seat.attr("score"));
        hands.append(copy_list(seat.attr("hand")));
    }
    set_global("saved_scores", scores);
    set_global("saved_hands", hands);
    for (auto seat : round.bots) seat.attr("total_attack_score") = screen_attr("total_attack_score");
    set_global("saved_trick_winner", winner);
    round.last_winner = winner;
    if (py::bool_(global("is_partner_revealed"))) {
        show_revealed_scores(0.0);
    } else {
        post_screen("update_player_score", py::make_tuple(scores), 0.0);
    }
    round::sleep(1.0);
    post_screen("clear_trick_display");
}

bool score_round(RoundContext& round) {
    if (shutdown_set()) return false;
    set_screen_attr("is_showing_bottom", py::int_(2));
    post_screen("update_bottom_display", py::make_tuple(py::none()), 0.1, {{0, "is_showing_bottom"}});
    round::sleep(0.5);
    const long table_score = screen_attr("total_attack_score").cast<long>();
    long bottom_score = 0;
    long last_trick_length = 0;
    if (!round.last_winner.is_none() && in_team("attack_team", round.last_winner)) {
        py::list bottom_trick;
        bottom_trick.append(py::make_tuple(round.last_winner, screen_attr("bottom_cards")));
        bottom_score = global("calculate_score")(bottom_trick).cast<long>();
        py::list history = global("trick_history");
        py::object last_trick = history[py::int_(py::len(history) - 1)];
        last_trick_length = static_cast<long>(py::len(last_trick[py::int_(0)][py::int_(1)]));
    }
    const bool signed_in = py::bool_(global("IS_LOGGED_IN"));
    // More on the table and in the bottom together than the decks hold is impossible.
    if (table_score + bottom_score > kAllPoints) {
        toolkit::log_warning("Abnormal scores!");
        set_screen_attr("total_attack_score", py::int_(0));
        if (signed_in) send_progress(0, 0, 1);
    } else {
        set_screen_attr("total_attack_score",
                        global("calculate_total_score")(table_score, bottom_score, last_trick_length));
        if (signed_in) {
            // The bounds the server takes for the fields. Here the first two change nothing: the
            // table's points are at most 200 in this branch, and eight cards hold at most 80.
            send_progress(std::min(table_score, kAllPoints), std::min(bottom_score, kBottomPointsCap),
                          std::min(last_trick_length, kLastTrickLengthCap));
        }
    }
    return true;
}

}  // namespace quorv::quorvan::round
