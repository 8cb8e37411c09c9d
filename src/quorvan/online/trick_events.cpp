// The table socket's events from the end of the counter-calls to the end of the round: the
// called card, the plays, the partner, the scores, the bottom and the winner.
#include "quorvan/module_state.hpp"
#include "quorvan/online/event_entrance.hpp"
#include "quorvan/online/event_tables.hpp"
#include "quorvan/online/live_turns.hpp"
#include "quorvan/online/online_steps.hpp"
#include "quorvan/online/online_texts.hpp"
#include "quorvan/round/table_updates.hpp"

namespace quorv::quorvan::online {

namespace {

// score_update writes out its starting list as four zeros, so a change here must change that list
// as well.
constexpr int kSeats = 4;
constexpr double kRedrawDelay = 0.1;
constexpr int kFaceUpOnce = 1;
constexpr int kFaceUp = 2;

void anti_call_waiting(const Message& m) { show_line(m.root, global("wait_anti_call_message")); }

void anti_call_none(const Message& m) { show_line(m.root, localized(kNoAntiCall)); }

// Puts the host, the called suit and the trump suit on the screen object before the calls that
// read them back. Seats from the event go through player_no before they reach the screen, while
// my_seat_no is compared with the raw seat.
void called_card_reveal(const Message& m) {
    set_global("called_suit", field(m.data, "called_suit"));
    py::object trump = field(m.data, "trump_suit");
    py::object called_suit = global("called_suit");
    py::tuple called_card = py::make_tuple(screen_attr("trump_rank"), called_suit);
    py::object host_seat = field(m.data, "host_player");
    set_screen_attr("host_player", player_no(host_seat));
    set_screen_attr("called_suit", called_suit);
    game_screen().attr("update_trick_display")(py::list(), screen_attr("host_player"), called_card, kFaceUpOnce);
    if (!host_seat.equal(global("my_seat_no"))) {
        show_line(m.root, global("reveal_called_card_message") + suit_name(called_suit, called_suit) + py::str(" ."));
    }
    set_screen_attr("trump_suit", trump);
    round::post_screen("update_trump_display", py::make_tuple(true, true), 0.0);
    py::object human = screen_attr("human_player");
    // The sort reads trump_suit back from the screen, so the new trump must be stored first;
    // sorted earlier, the hand would follow the old one.
    human.attr("hand") = sorted_hand(human.attr("hand"), screen_attr("trump_suit"));
    round::post_screen("update_hand_display", py::tuple(), kRedrawDelay);
}

void trick_started(const Message& m) {
    round::post_screen("clear_trick_display", py::tuple(), 0.0);
    show_line(m.root, py::str(""));
}

// The sound of a play: a flush only when it leads, a tractor, or the card sound.
const char* play_sound_of(const py::object& pattern, bool leads) {
    // A flush that follows gets nullptr, which card_played takes as no sound; it does not fall
    // through to the card sound.
    if (py::str(pattern).attr("startswith")("flush").cast<bool>()) return leads ? "sound_flush" : nullptr;
    return is_text(pattern, "tractor") ? "sound_tractor" : "sound_play_card";
}

// Every play with cards is drawn, whoever made it; only the user's own play goes on to close the
// turn and take the cards out of the hand.
void card_played(const Message& m) {
    py::object seat = field(m.data, "player");
    py::object player = player_no(seat);
    py::object leader = field(m.data, "trick_leader");
    py::object played = field(m.data, "played_cards");
    // An event without cards changes nothing: no drawing, and the play turn stays open.
    if (py::len(played) == 0) return;
    py::list cards = frozen(played);
    py::list trick;
    trick.append(py::make_tuple(player, cards));
    game_screen().attr("update_trick_display")(trick, player);
    py::object pattern = global("detect_pattern")(cards, screen_attr("trump_suit"), screen_attr("trump_rank"));
    if (const char* sound = play_sound_of(pattern, seat.equal(leader))) round::play_sound(sound);
    // The turn of a later trick may have come first: its hand is the one shown, and its turn open.
    if (!seat.equal(global("my_seat_no")) || !own_play_still_in_hand()) return;
    end_play_turn_led_by(leader);
    py::object human = screen_attr("human_player");
    human.attr("selected_cards").attr("clear")();
    // For a hand that is already a Python list, py::list refers to the same object, so the
    // removals below change human_player's hand without assigning it back.
    py::list hand = human.attr("hand");
    for (py::handle card : cards) {
        // list.remove takes out one equal card and raises when there is none, hence the test. With
        // two equal cards in hand and one played, one stays.
        if (hand.contains(card)) hand.attr("remove")(card);
    }
    round::post_screen("update_hand_display", py::tuple(), kRedrawDelay);
}

// The partner's label, or the lone host's. The play turn is not woken here: only the Play
// handler's check lets a play go.
void partner_revealed(const Message& m) {
    // Stored first because the label branch below reads host_partner back as its index.
    set_screen_attr("host_partner", player_no(field(m.data, "player")));
    py::object is_1v3 = field(m.data, "is_1v3");
    show_line(m.root, global("partner_revealed_message"));
    py::list labels = m.root.attr("player_host_label");
    if (py::bool_(is_1v3)) {
        round::set_label_text(labels[player_no(field(m.data, "host_player"))], global("player_partner_text_2"));
    } else {
        round::set_label_text(labels[screen_attr("host_partner")], global("player_partner_text_1"));
    }
}

void score_total(const Message&m) {
    round::post_screen("update_score_display", py::make_tuple(field(m.data, "total_attack_score")), 0.0);
    round::post_screen("update_player_score", py::make_tuple(py::none(), true), 0.0);
}

void score_update(const Message& m) {
    py::object scores = field(m.data, "scores");
    py::list by_player(py::make_tuple(0, 0, 0, 0));
    // Turns the order by seat into the order by player: if player_no gives 2 for seat 0, scores[0]
    // lands in by_player[2].
    for (int seat = 0; seat < kSeats; ++seat) by_player[player_no(py::int_(seat))] = scores[py::int_(seat)];
    round::post_screen("update_player_score", py::make_tuple(by_player, false), 0.0);
}

void show_bottom(const Message& m) {
    // The redraw posted below gets only the face-up value as its argument, so the cards are put on
    // the screen object first.
    set_screen_attr("bottom_cards", frozen(field(m.data, "bottom_cards", py::list())));
    round::post_screen("update_bottom_display", py::make_tuple(kFaceUp), kRedrawDelay);
}

void round_winner(const Message& m) {
    const bool host_wins = py::bool_(field(m.data, "host_wins"));
    show_line(m.root, global(host_wins ? "protect_host_message_s" : "protect_host_message_f"));
}

}  // namespace

const std::vector<Branch>& trick_branches() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const std::vector<Branch> branches{
        {"anti_call.waiting", &anti_call_waiting},
        {"anti_call.none", &anti_call_none},
        {"called_card.reveal", &called_card_reveal},
        {"trick.started", &trick_started},
        {"card.played", &card_played},
        {"partner.revealed", &partner_revealed},
        {"score.total", &score_total},
        {"score.update", &score_update},
        {"show.bottom", &show_bottom},
        {"round.winner", &round_winner},
    };
    return branches;
}

}  // namespace quorv::quorvan::online
