// The presence socket's round events: what only the user may see of a round (the hand, the
// bottom to bury, the counter-call offer, the turn and the result).
#include <optional>

#include "quorvan/module_state.hpp"
#include "quorvan/online/event_entrance.hpp"
#include "quorvan/online/event_tables.hpp"
#include "quorvan/online/live_turns.hpp"
#include "quorvan/online/online_steps.hpp"
#include "quorvan/online/online_texts.hpp"
#include "quorvan/round/round_control.hpp"
#include "quorvan/round/table_updates.hpp"
#include "toolkit/callbacks.hpp"

namespace quorv::quorvan::online {

namespace {

constexpr int kSeats = 4;
// Below kRedrawDelay, so a dealt card's flight is due before the redraw of the new hand: 0.02 s
// against 0.1 s.
constexpr double kDealFlightDelay = 0.02;
constexpr double kRedrawDelay = 0.1;
constexpr double kSkipPopupDelay = 7.0;
constexpr double kBottomBoxDelay = 0.1;
constexpr double kPickupDelay = 0.2;
constexpr double kAntiCallShown = 0.5;
constexpr double kAntiCallPickup = 0.2;
constexpr int kPairFaceUp = 2;

py::object human() { return screen_attr("human_player"); }

// The payload's hand as card pairs; none when it holds no card (the event then changes nothing).
std::optional<py::list> hand_of(const Message& m) {
    // A missing key, None and an empty list all end as nullopt, and the callers then return before
    // they change anything.
    py::object hand = field(m.data, "hand", py::list());
    if (!py::bool_(hand)) return std::nullopt;
    return frozen(hand);
}

// Writes the state at once on the handler's thread; showing it is a separate step, redraw_hand.
void store_hand(const py::list& hand, const py::object& trump_suit = py::none()) {
    human().attr("hand") = sorted_hand(hand, trump_suit);
}

void redraw_hand(double delay = kRedrawDelay) { round::post_screen("update_hand_display", py::tuple(), delay); }

void start_bottom_turn(const py::object& counts) {
    py::dict keywords;
    keywords["calling_card_counts"] = counts;
    round::post_module("on_assign_bottom", py::tuple(), 0.0, keywords);
}

// An option's place in suit_and_jokers picks its button. card_dealt finds the same buttons by the
// place in SUITS, so the suits must keep equal places in both lists.
py::object calling_button(const Message& m, const py::object& option) {
    return m.root.attr("calling_buttons")[global("suit_and_jokers").attr("index")(option)];
}

void card_dealt(const Message& m) {
    auto hand = hand_of(m);
    if (!hand) return;
    // Once someone has called, the counts and buttons are left as they are and only the hand
    // changes.
    if (!py::bool_(screen_attr("is_called"))) {
        py::object counts = field(m.data, "calling_card_counts", py::dict());
        human().attr("calling_card_counts") = counts;
        py::list suits = global("SUITS");
        py::list buttons = m.root.attr("calling_buttons");
        for (auto item : counts.attr("items")()) {
            py::object suit = item[py::int_(0)];
            py::object count = item[py::int_(1)];
            if (!suits.contains(suit)) continue;
            py::object button = buttons[suits.attr("index")(suit)];
            // Exactly one calling card opens a suit's button and two close it: a suit that goes
            // from 1 to 2 is enabled, then disabled. Other counts leave the button as it is.
            if (count.equal(py::int_(1))) post_disabled(button, false);
            if (count.equal(py::int_(2))) post_disabled(button, true);
        }
    }
    store_hand(*hand);
    round::post_screen("animate_pickup_bottom", py::make_tuple(0, py::none(), "linear"), kDealFlightDelay,
                       {{1, "deal_wait_time"}});
    redraw_hand();
}

void deal_finished(const Message& m) {
    auto hand = hand_of(m);
    if (!hand) return;
    store_hand(*hand);
    redraw_hand();
}

void card_bottom(const Message& m) {
    auto hand = hand_of(m);
    if (!hand) return;
    set_screen_attr("is_baguo", field(m.data, "is_baguo", py::bool_(false)));
    py::object counts = field(m.data, "calling_card_counts", py::dict());
    store_hand(*hand);
    start_bottom_turn(counts);
}

void bottom_timeout(const Message& m) {
    auto hand = hand_of(m);
    if (!hand) return;
    // Ended before the hand is replaced, so a choice still in progress for the old hand no longer
    // counts as live.
    end_bottom_turn();
    global("hideshow_assign_button")(true);
    store_hand(*hand);
    redraw_hand();
    show_line(m.root, localized(kBottomTimedOut));
}

void anti_call_calling(const Message& m) {
    py::object anti_suits = field(m.data, "anti_suits", py::list());
    if (!py::bool_(anti_suits)) return;
    show_line(m.root, localized(kAntiCallOffer));
    human().attr("has_anti_called") = false;
    // The question whether to skip.
    round::post_module("open_anticall_popup", py::make_tuple(true), kSkipPopupDelay);
    human().attr("anti_suits") = anti_suits;
    for (py::handle option : anti_suits) {
        post_disabled(calling_button(m, py::reinterpret_borrow<py::object>(option)), false);
    }
}

void anti_call_called(const Message& m) {
    auto hand = hand_of(m);
    if (!hand) return;
    py::object trump = field(m.data, "anti_called_trump");
    // Checked before the first write, so a bad event leaves the round's state untouched.
    if (trump.is_none()) throw py::value_error("anti_call.called carries no anti_called_trump");
    py::object counts = field(m.data, "calling_card_counts", py::dict());
    set_screen_attr("trump_suit", trump);
    show_line(m.root, localized(kOwnAntiCallBefore) + suit_name(trump) + localized(kOwnAntiCallAfter));
    human().attr("has_anti_called") = true;
    for (py::handle option : field(m.data, "anti_suits", py::list())) {
        post_disabled(calling_button(m, py::reinterpret_borrow<py::object>(option)), true);
    }
    // A joker trump fills both places of the pair: (joker, joker). A suit trump is shown as the
    // trump rank in that suit, such as (5, hearts) while the trump rank is 5.
    const bool joker = py::list(global("JOKERS")).contains(trump);
    py::tuple card = py::make_tuple(joker ? trump : screen_attr("trump_rank"), trump);
    game_screen().attr("update_trick_display")(py::list(), 0, card, kPairFaceUp);
    // The user may leave the table while the card is shown: the pauses end the handler then.
    pause(kAntiCallShown);
    // Both delays count from here: the box is emptied at 0.1 s and the pickup starts at 0.2 s,
    // about when the pause below ends.
    round::post_method(m.root.attr("bottom_card_box"), "clear_widgets", py::tuple(), kBottomBoxDelay);
    round::post_screen("animate_pickup_bottom", py::make_tuple(0), kPickupDelay);
    round::play_sound("sound_play_card");
    pause(kAntiCallPickup);
    // The new hand waits for both pauses, 0.5 + 0.2 = 0.7 s in all. If the visit ends in either,
    // the hand is not stored and no bottom turn starts.
    store_hand(*hand);
    start_bottom_turn(counts);
}

// The trick as (seat, cards) pairs; the seats stay the server's numbers.
py::list trick_of(const py::object& trick) {
    py::list pairs;
    for (py::handle entry : trick) {
        py::tuple pair = py::tuple(py::reinterpret_borrow<py::object>(entry));
        if (pair.size() != 2) throw py::value_error("a trick entry is a (player, cards) pair");
        pairs.append(py::make_tuple(pair[0], frozen(pair[1])));
    }
    return pairs;
}

void card_play(const Message& m) {
    py::object received = field(m.data, "saved_hands");
    py::object trick = field(m.data, "trick");
    if (!py::isinstance<py::list>(received) || py::len(received) < kSeats || !py::isinstance<py::list>(trick)) {
        throw py::value_error("card.play needs the four seats' hands and the trick so far");
    }
    // One place per player, made when no hands are saved yet; reset_round_for_deal sets it back to
    // None.
    if (global("saved_hands").is_none()) set_global("saved_hands", py::list(py::make_tuple(py::none(), py::none(), py::none(), py::none())));
    py::object saved = global("saved_hands");
    // The payload is ordered by server seat and saved_hands by player number, where the user is 0:
    // a seat mapped to 2 lands in place 2.
    for (int seat = 0; seat < kSeats; ++seat) saved[player_no(py::int_(seat))] = frozen(received[py::int_(seat)]);
    py::object own = saved[py::int_(0)];
    if (!py::bool_(own)) return;
    store_hand(own, screen_attr("trump_suit"));
    redraw_hand();
    set_screen_attr("trick_in_progress", trick_of(trick));
    // Posted last: on_play_cards reads the trick to find who leads it, and copies the hand as the
    // one the turn may send.
    round::post_module("on_play_cards", py::tuple(), kRedrawDelay);
}

void count_result(const py::object& shown_in, const py::tuple& values) {
    // Marks what on_round_results posts as belonging to the round the result came in, not to the
    // one on screen when it runs.
    round::PostsBelongTo round(shown_in);
    global("on_round_results")(*values);
}

// The result counts even when the table shows the next round by the time it is due; what it
// shows belongs to the round it came in.
void round_result(const Message& m) {
    // Made once and never freed, so its release cannot fall after the interpreter has shut down.
    static auto* count = new py::object(py::cpp_function(&count_result, py::name("count_round_result")));
    py::object shown_in = visit_of_steps(true);
    py::tuple values = py::make_tuple(field(m.data, "is_winner"), field(m.data, "is_1v3"),
                                      field(m.data, "total_attack_score"), field(m.data, "num_user", py::int_(1)));
    // The post itself is tied to the visit without the round, so a new round does not drop it;
    // shown_in, taken with the round, travels along as an argument.
    round::PostsBelongTo visit(visit_of_steps(false));
    round::post(toolkit::bind_partial(*count, shown_in, values), kRedrawDelay);
}

}  // namespace

const std::vector<Branch>& private_round_branches() {
    static const std::vector<Branch> branches{
        {"card.dealt", &card_dealt},
        {"deal.finished", &deal_finished},
        {"card.bottom", &card_bottom},
        {"bottom.timeout", &bottom_timeout},
        {"anti_call.calling", &anti_call_calling},
        {"anti_call.called", &anti_call_called},
        {"card.play", &card_play},
        {"round.result", &round_result},
    };
    return branches;
}

}  // namespace quorv::quorvan::online
