// A new round: set-up, the seats, the deal and the state the deal leaves.
#include "quorvan/module_state.hpp"
#include "quorvan/round/round_buttons.hpp"
#include "quorvan/round/round_control.hpp"
#include "quorvan/round/round_engine.hpp"
#include "quorvan/round/table_updates.hpp"
#include "quorvan/texts.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::round {

namespace {

// Fills RoundContext for the later phases and mirrors part of it into the globals and the screen.
// The seats are built first, without a trump suit, because the deal needs them. deal_cards_gui
// then returns the pair (seats, bottom cards), and the trump suit is read back from the screen.
// When the deal returns no seats, the round ends here with false and the context keeps its
// pre-deal seats.
constexpr Bilingual kStarting{"Starting a new round", "开始新的一局"};

void start_deal_sound() {
    if (!sound_effects_on() || !has_global("sound_deal_cards")) return;
    py::object sound = global("sound_deal_cards");
    if (sound.is_none()) return;
    // The sound repeats until stopped, so play_new_round_start calls stop_sound once the deal has
    // returned.
    sound.attr("loop") = true;
    sound.attr("play")();
}

}  // namespace

py::list make_round_seats(const py::object& trump_suit, const py::object& trump_rank) {
    py::list bots;
    // All four places are filled first so that index equals seat; place 0 is then overwritten by
    // the person.
    for (int seat = 0; seat < 4; ++seat) bots.append(global("RuleBasedBot")(seat, trump_suit, trump_rank));
    py::object human = global("HumanPlayer")(0, trump_suit, trump_rank);
    human.attr("player_records") = global("player_records");
    human.attr("nickname") = global("params")["nickname"];
    bots[py::int_(0)] = human;
    return bots;
}

bool play_new_round_start(RoundContext& round) {
    toolkit::log_info("------ Starting a new round. ------");
    show_message(round.table, localized(kStarting));
    post_screen("clear_host_label");
    post_screen("clear_trick_display");
    set_screen_attr("is_showing_bottom", py::int_(1));
    post_screen("update_bottom_display", py::make_tuple(py::none()), 0.1, {{0, "is_showing_bottom"}});
    py::list deck = global("create_deck")(global("NUM_DECKS"));
    round.trump_suit = py::none();
    round.trump_rank = global("LEAD_RANK");
    set_screen_attr("trump_rank", round.trump_rank);
    round.bots = make_round_seats(py::none(), round.trump_rank);
    toolkit::log_info("------------ Dealing cards ------------");
    start_deal_sound();
    set_disabled(round.table, "help_button", true);
    set_disabled(round.table, "new_button", true);
    py::tuple dealt = global("deal_cards_gui")(deck, round.bots);
    check_round();
    toolkit::log_debug("Bottom cards after dealing: %s", dealt[1]);
    set_disabled(round.table, "help_button", false);
    stop_sound("sound_deal_cards");
    toolkit::log_info("------------ Cards dealt ------------");
    // Tested before the assignment below, since turning None into a py::list would throw.
    if (dealt[0].is_none()) {
        buttons_at_early_end(round.table);
        return false;
    }
    round.bots = dealt[0];
    round.bottom_cards = dealt[1];
    py::list hands;
    for (auto seat : round.bots) hands.append(copy_list(seat.attr("hand")));
    // Copies, so that cards leaving a seat's hand later do not change this snapshot;
    // complete_trick replaces it after each trick.
    set_global("saved_hands", hands);
    round.trump_suit = screen_attr("trump_suit");
    // The screen gets its own list, separate from round.bottom_cards.
    set_screen_attr("bottom_cards", copy_list(round.bottom_cards));
    set_screen_attr("current_player", screen_attr("host_player"));
    return true;
}

}  // namespace quorv::quorvan::round
