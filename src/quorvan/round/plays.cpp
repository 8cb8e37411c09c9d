// One seat's turn in a trick: its cards leave the hand, the sound fits the play, the seats that
// are out of the led suit are learned, and the host's partner shows with the called card.
#include <string>

#include "quorvan/module_state.hpp"
#include "quorvan/round/py_values.hpp"
#include "quorvan/round/round_control.hpp"
#include "quorvan/round/round_engine.hpp"
#include "quorvan/round/table_updates.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::round {

namespace {

// Trump suit and rank are read from the screen on each call, so the answer follows the trump in
// force at that moment.
py::object effective_suit(const py::handle& card) {
    return global("get_card_suit")(card, screen_attr("trump_suit"), screen_attr("trump_rank"));
}

// The first matching branch decides. A pattern whose name starts with "flush" sounds only at
// position 0 and is silent at later positions, "tractor" must match exactly, and everything else
// gets the plain card sound.
void play_pattern_sound(const py::object& cards, int position) {
    if (!sound_effects_on()) return;
    const std::string pattern = py::str(global("detect_pattern")(cards, screen_attr("trump_suit"), screen_attr("trump_rank")));
    if (pattern.rfind("flush", 0) == 0) {
        if (position == 0) play_sound("sound_flush");
    } else if (pattern == "tractor") {
        play_sound("sound_tractor");
    } else {
        play_sound("sound_play_card");
    }
}

// A follower that plays off the led suit is out of it.
void learn_void(const py::object& bot, const py::list& trick, const py::list& cards, int player) {
    // Each trick entry is a (player, cards) pair, so this is the first card of the first play. The
    // trick must not be empty.
    py::object lead_suit = effective_suit(trick[py::int_(0)][py::int_(1)][py::int_(0)]);
    py::object voids = bot.attr("suit_empty_players");
    // When the entry is a Python list this is a reference to it, not a copy, so the append below
    // also changes the table that the bot holds.
    py::list known = voids[lead_suit];
    for (auto card : cards) {
        // One off-suit card is enough. A player already listed is not added twice.
        if (!same_value(effective_suit(card), lead_suit) && !holds_card(known, py::int_(player))) {
            known.append(player);
            return;
        }
    }
}

// Expects the played cards to have left the hand already. A host holding both called cards who
// plays one reveals nothing, as the other is still in hand; playing the second later gives count 1
// with none left, which is the 1-v-3 case.
void reveal_partner(const RoundContext& round, const py::list& cards, int player, const py::object& bot) {
    long count = 0;
    for (auto card : cards) {
        if (same_value(card, round.called_card)) ++count;
    }
    const bool is_host = same_value(py::int_(player), screen_attr("host_player"));
    const char* line = nullptr;
    if (count == 2) {
        line = "Player %s revealed both called cards %s, 1-v-3";
    } else if (count == 1 && !is_host) {
        line = "Player %s revealed the called card %s, partner revealed";
    } else if (count == 1 && round.is_1v3 && !holds_card(bot.attr("hand"), round.called_card)) {
        line = "Player %s revealed the second called card %s, 1-v-3";
    }
    if (line == nullptr) return;
    set_global("is_partner_revealed", py::bool_(true));
    show_message(round.table, global("partner_revealed_message"));
    toolkit::log_info(line, player, round.called_card);
}

}  // namespace

// Returns false only when shutdown is set. By then the cards have left the hand, but the trick has
// not received them.
bool play_turn(RoundContext& round, Turn& turn) {
    const int player = turn.player;
    py::object bot = round.bots[py::int_(player)];
    toolkit::log_debug("Player %s's hand before playing: %s", player, bot.attr("hand"));
    bot.attr("suit_empty_players") = global("suit_empty_players");
    py::list cards = bot.attr("play")(turn.trick);
    // Choosing a play can take time, so a round stopped meanwhile ends here, before the hand or
    // the table changes.
    check_round();
    toolkit::log_debug("Player %s played: %s", player, cards);
    // A follow longer than the lead is cut to it; only the cards that stay in the play leave the hand.
    const bool too_long = turn.expected_count >= 0 && static_cast<long>(py::len(cards)) > turn.expected_count;
    // With 2 expected and 3 returned, the first 2 are played and the third stays in the hand. The
    // error logged further down still reports the 3.
    py::list played = too_long ? py::list(cards[py::slice(0, turn.expected_count, 1)]) : cards;
    py::object hand = bot.attr("hand");
    // Removes one copy for each played card, so a twin of the same card stays in the hand.
    for (auto card : played) remove_one(hand, card);

    py::object human = screen_attr("human_player");
    const bool is_human = same_value(human.attr("player_id"), py::int_(player));
    if (is_human) {
        human.attr("selected_cards").attr("clear")();
        post_screen("update_hand_display");
        py::object flush_msg = screen_attr("flush_msg");
        if (py::len(flush_msg) > 0) {
            show_message(round.table, flush_msg);
            set_screen_attr("flush_msg", py::str(""));
            round::sleep(0.3);
        } else {
            show_message(round.table, py::str(""));
        }
    }
    if (shutdown_set()) return false;
    // A negative count marks the lead: its length becomes the count that the following seats must
    // match. A follow that is too short is logged and played as it is.
    if (turn.expected_count < 0) {
        turn.expected_count = static_cast<long>(py::len(played));
    } else if (static_cast<long>(py::len(cards)) != turn.expected_count) {
        toolkit::log_error("Error: Player %s played %s cards, expected %s.", player, py::len(cards), turn.expected_count);
    }
    play_pattern_sound(played, turn.position);
    // Runs before this play is appended, so the first entry is still another seat's lead; for the
    // lead itself the trick is empty and nothing is learned.
    if (py::len(turn.trick) > 0) learn_void(bot, turn.trick, played, player);
    // Hands the bot's table back to the module, where the next turn picks it up for its own bot.
    set_global("suit_empty_players", bot.attr("suit_empty_players"));
    turn.trick.append(py::make_tuple(player, played));
    set_screen_attr("trick_in_progress", turn.trick);
    post_screen("update_trick_display", py::make_tuple(turn.trick, player));
    if (is_human) post_screen("update_hand_display");
    // Once the partner is revealed this is skipped, so the message is shown at most once.
    if (!py::bool_(global("is_partner_revealed"))) reveal_partner(round, played, player, bot);
    round::sleep(1.0);
    return true;
}

}  // namespace quorv::quorvan::round
