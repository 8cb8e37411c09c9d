// The counter-calling rounds after the bottom exchange: who may counter-call, the first and
// the second round, the stop after a buried called card, and the trump that stands.
#include "quorvan/module_state.hpp"
#include "quorvan/round/py_values.hpp"
#include "quorvan/round/round_buttons.hpp"
#include "quorvan/round/round_control.hpp"
#include "quorvan/round/round_engine.hpp"
#include "quorvan/round/table_updates.hpp"
#include "quorvan/texts.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::round {

namespace {

constexpr Bilingual kHostAlone{"Host plays 1-v-3.", "庄家 1-v-3"};

// Converted by Python truthiness and read afresh on each call, because the flag changes between
// the steps below.
bool anti_called() { return py::bool_(global("is_anti_called")); }

// Seats from the host on, each with the keys of which it holds both calling cards.
py::dict able_seats(const RoundContext& round, const py::list& order) {
    // A dict keeps insertion order, so the seats stay in the order given. Counts of 2 qualify: a
    // seat with {suit A: 2, suit B: 1} is entered with suit A alone, and a seat without a pair
    // gets no entry.
    py::dict able;
    for (auto seat : order) {
        py::list keys;
        for (auto item : round.bots[seat].attr("calling_card_counts").cast<py::dict>()) {
            if (as_long(item.second) == 2) keys.append(item.first);
        }
        if (py::len(keys) > 0) able[seat] = keys;
    }
    return able;
}

// One counter-calling round; false when it gave no result (the round was stopped meanwhile).
bool counter_calling_round(RoundContext& round, int number) {
    // Gives None, or a pair whose first item replaces the round's seats and whose second becomes
    // the screen's bottom cards.
    py::object result = screen_attr("anti_calling")(round.bots, screen_attr("host_player"), number);
    check_round();
    if (result.is_none()) return false;
    py::tuple outcome = result;
    round.bots = outcome[0];
    toolkit::log_debug(number == 1 ? "After possible anti-calling 1, bottom cards: %s"
                                   : "After possible anti-calling 2, bottom cards: %s",
                       outcome[1]);
    set_screen_attr("bottom_cards", copy_list(outcome[1]));
    return true;
}

// Looks the global up each time, so the test before round 2 sees the list as round 1 left it.
bool able_list_empty() { return py::len(global("anti_player_able_list")) == 0; }

}  // namespace

// Returns true when play can go on, whether or not anyone counter-called, and false when a
// counter-calling round gave no result or the round ends early over a buried called card.
bool run_counter_calling(RoundContext& round) {
    round::sleep(0.5);
    show_message(round.table, global("wait_anti_call_message"));
    round::sleep(2.0);
    const long host = screen_attr("host_player").cast<long>();
    py::list order;
    // Wraps around the four seats: host 2 gives 2, 3, 0, 1.
    for (long i = 0; i < 4; ++i) order.append((host + i) % 4);
    toolkit::log_debug("Anti player list: %s", order);
    // A list that belongs to a counter-call already made is kept as it is.
    if (!anti_called()) set_global("anti_player_able_list", able_seats(round, order));

    if (!able_list_empty()) {
        toolkit::log_debug("Anti player able list for round 1: %s", global("anti_player_able_list"));
        if (!counter_calling_round(round, 1)) return false;
    }
    // is_baguo is still true here only if the exchange ended with a called card given up. Without
    // a counter-call the round stops, after that card has been shown at the host's place.
    if (round.is_baguo && !anti_called()) {
        round.called_card = py::make_tuple(round.trump_rank, global("called_suit"));
        post_screen("update_trick_display", py::make_tuple(py::list(), py::none(), round.called_card, 2), 0.1,
                    {{1, "host_player"}});
        show_message(round.table, global("baguo_message"));
        buttons_at_early_end(round.table);
        play_sound("sound_lost");
        round::sleep(2.0);
        return false;
    }
    if (anti_called() && !able_list_empty()) {
        // Lowered so that round 2 starts without a standing call. It must be raised again
        // afterwards: if nobody calls in round 2, the trump from round 1 would otherwise be
        // skipped below.
        set_global("is_anti_called", py::bool_(false));
        toolkit::log_debug("Anti player able list for round 2: %s", global("anti_player_able_list"));
        if (!counter_calling_round(round, 2)) return false;
        set_global("is_anti_called", py::bool_(true));
    }
    if (anti_called()) {
        py::object trump = global("anti_called_trump");
        set_screen_attr("trump_suit", trump);
        // A trump different from the called suit only refreshes the display. If they are equal,
        // the partner counts as revealed and the host is announced as playing alone.
        if (!same_value(global("called_suit"), trump)) {
            post_screen("update_trump_display", py::make_tuple(false, true));
        } else {
            set_global("is_partner_revealed", py::bool_(true));
            show_message(round.table, localized(kHostAlone));
            post_screen("update_trump_display", py::make_tuple(true, true));
        }
        round::sleep(1.0);
    } else {
        show_message(round.table, global("no_anti_call_message"));
    }
    return true;
}

}  // namespace quorv::quorvan::round
