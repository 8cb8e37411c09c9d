// The check of a saved round record read back from its file, field by field and then as the
// round it describes, before any of it reaches the round: a damaged or edited record is
// refused instead of being played or crashing the round.
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "quorvan/checked_values.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/round/py_values.hpp"
#include "quorvan/round/round.hpp"
#include "quorvan/round/saved_round_replay.hpp"

namespace quorv::quorvan::round {

namespace {

// Runs small yes-or-no checks over the record in a fixed order and stops at the first that fails,
// returning its text, or nothing when the record passes. The hands, the bottom and the tricks all
// add their cards to one shared CardCount, which can be compared with a fresh deck only after the
// last of them. The replay in unreachable_round_fault comes last, when the fields it receives have
// been checked for shape.
constexpr int kSeats = 4;
constexpr std::size_t kBottomCards = 8;

using Fault = std::optional<std::string>;
using CardCount = std::map<std::pair<std::string, std::string>, int>;

bool is_seat(const py::handle& value) { return is_whole_number_within(value, 0, kSeats - 1); }

// Text is left out on purpose: it also has a length and can be indexed, so the two-character text
// "7♠" would otherwise pass add_card as the card 7 of ♠.
bool is_sequence(const py::handle& value) { return py::isinstance<py::list>(value) || py::isinstance<py::tuple>(value); }

// Anything but text is refused before the lookup, so a number or a nested list in the record gives
// false.
bool contains(const char* list_name, const py::handle& value) {
    return py::isinstance<py::str>(value) && global(list_name).attr("__contains__")(value).cast<bool>();
}

// A card as [rank, suit] (or a pair): a rank and suit of the deck, or a joker.
bool add_card(const py::handle& card, CardCount& seen) {
    if (!is_sequence(card) || py::len(card) != 2) return false;
    py::object rank = card[py::int_(0)], suit = card[py::int_(1)];
    const bool plain = contains("RANKS", rank) && contains("SUITS", suit);
    // A joker carries its own name twice, as rank and as suit.
    const bool joker = contains("JOKERS", rank) && same_value(rank, suit);
    if (!plain && !joker) return false;
    // A card not seen before starts at 0, so its first copy makes the count 1. Counts added before
    // a later card fails stay in the map, which does not matter because the whole record is then
    // refused.
    ++seen[{rank.cast<std::string>(), suit.cast<std::string>()}];
    return true;
}

bool add_cards(const py::handle& cards, CardCount& seen) {
    if (!is_sequence(cards)) return false;
    for (auto card : cards) {
        if (!add_card(card, seen)) return false;
    }
    return true;
}

// An empty list passes: a void record, for instance, may name no seat for a suit.
bool seats(const py::handle& value) {
    if (!is_sequence(value)) return false;
    for (auto seat : value) {
        if (!is_seat(seat)) return false;
    }
    return true;
}

// Only the outer length is fixed, to `count`; each inner list may have any length.
bool lists_of_seats(const py::handle& value, std::size_t count) {
    if (!is_sequence(value) || py::len(value) != count) return false;
    for (auto entry : value) {
        if (!seats(entry)) return false;
    }
    return true;
}

// A completed trick: plays of [seat, cards]. Whether they were played in turn is the replay's.
bool add_trick(const py::handle& trick, CardCount& seen) {
    if (!is_sequence(trick)) return false;
    for (auto play : trick) {
        // The terms run in this order so that the length is asked of a sequence only, and the seat
        // is read only from a pair.
        if (!is_sequence(play) || py::len(play) != 2 || !is_seat(play[py::int_(0)])) return false;
        if (!add_cards(play[py::int_(1)], seen)) return false;
    }
    return true;
}

// Every card of the two decks exactly as often as the deck holds it.
bool whole_deck(const CardCount& seen) {
    CardCount deck;
    for (auto card : global("create_deck")(global("NUM_DECKS"))) {
        ++deck[{card[py::int_(0)].cast<std::string>(), card[py::int_(1)].cast<std::string>()}];
    }
    // Compares keys and counts both ways: a lost card has no entry in `seen`, and a card held
    // three times differs from the two copies in the decks.
    return seen == deck;
}

// A missing key passes, as restore_round puts a default in its place. A key that is present must
// pass `valid` even when it is None: trump_suit may be None, trump_rank may not.
bool optional_of(const py::dict& record, const char* key, bool (*valid)(const py::handle&)) {
    return !record.contains(key) || valid(record[key]);
}

// A strict type check: 0 and 1 are refused as flags.
bool is_bool(const py::handle& value) { return py::isinstance<py::bool_>(value); }
bool is_suit_or_none(const py::handle& value) { return value.is_none() || contains("SUITS", value); }
bool is_trump_or_none(const py::handle& value) { return value.is_none() || contains("suit_and_jokers", value); }
bool is_lead_rank(const py::handle& value) { return py::isinstance<py::str>(value) && same_value(value, global("LEAD_RANK")); }
bool is_text_or_none(const py::handle& value) { return value.is_none() || py::isinstance<py::str>(value); }
bool is_score_list(const py::handle& value) {
    if (!is_sequence(value) || py::len(value) != kSeats) return false;
    for (auto score : value) {
        // Each seat may reach kAllPoints by itself, since complete_trick credits a trick's whole
        // score to its winner.
        if (!is_whole_number_within(score, 0, kAllPoints)) return false;
    }
    return true;
}

bool is_void_record(const py::handle& value) {
    // Exactly five entries, together with the five keys required below, leaves no room for an
    // unknown key.
    if (!py::isinstance<py::dict>(value) || py::len(value) != 5) return false;
    py::dict voids = py::reinterpret_borrow<py::dict>(value);
    for (const char* key : {"♠", "♥", "♣", "♦", "TRUMP"}) {
        if (!voids.contains(key) || !seats(voids[key])) return false;
    }
    return true;
}

}  // namespace

// Returns the first fault as text for the log, while the player sees only the general message for
// a damaged save. load_game calls it before asking the server, and start_load_game calls it again
// because Python can call that function directly with a record of its own.
std::optional<std::string> saved_game_fault(const py::handle& saved_state) {
    if (!py::isinstance<py::dict>(saved_state)) return "the record is not an object";
    py::dict record = py::reinterpret_borrow<py::dict>(saved_state);
    for (const char* flag : {"is_called", "is_anti_called", "is_partner_revealed"}) {
        if (!optional_of(record, flag, is_bool)) return std::string(flag) + " is not true or false";
    }
    if (!optional_of(record, "game_state_id", is_text_or_none)) return "game_state_id is not a text";
    if (!optional_of(record, "called_suit", is_suit_or_none)) return "called_suit is not a suit";
    if (!optional_of(record, "anti_called_trump", is_trump_or_none)) return "anti_called_trump is not a suit or joker";
    if (!optional_of(record, "trump_suit", is_trump_or_none)) return "trump_suit is not a suit or joker";
    if (!optional_of(record, "trump_rank", is_lead_rank)) return "trump_rank is not the trump rank";
    // Unlike the optional fields above, host_player must be present, as must the teams, the
    // partners, the void record, the hands and the bottom.
    if (!record.contains("host_player") || !is_seat(record["host_player"])) return "host_player is not a seat";
    if (!optional_of(record, "saved_trick_winner", is_seat)) return "saved_trick_winner is not a seat";
    if (!optional_of(record, "saved_scores", is_score_list)) return "saved_scores are not four scores";
    if (!record.contains("saved_teams") || !lists_of_seats(record["saved_teams"], 2)) return "saved_teams are not two teams";
    if (!record.contains("saved_partners") || !lists_of_seats(record["saved_partners"], kSeats)) {
        return "saved_partners are not four lists of seats";
    }
    if (!record.contains("suit_empty_players") || !is_void_record(record["suit_empty_players"])) {
        return "suit_empty_players is not the void record";
    }

    CardCount seen;
    if (!record.contains("saved_hands") || !is_sequence(record["saved_hands"]) ||
        py::len(record["saved_hands"]) != kSeats) {
        return "saved_hands are not four hands";
    }
    for (auto hand : record["saved_hands"]) {
        if (!add_cards(hand, seen)) return "a hand holds something that is not a card";
    }
    // add_cards comes before the length so that py::len is asked only of a sequence. It also adds
    // the bottom to the same count as the hands.
    if (!record.contains("bottom_cards") || !add_cards(record["bottom_cards"], seen) ||
        py::len(record["bottom_cards"]) != kBottomCards) {
        return "bottom_cards are not eight cards";
    }
    // Without a history no trick counts as played, so the hands and the bottom must then make up
    // the full decks by themselves.
    if (record.contains("trick_history")) {
        if (!is_sequence(record["trick_history"])) return "trick_history is not a list of tricks";
        for (auto trick : record["trick_history"]) {
            if (!add_trick(trick, seen)) return "trick_history holds a trick that is not a trick";
        }
    }
    // Must follow the tricks: played cards have left the hands, so an earlier comparison would
    // refuse a round that is under way.
    if (!whole_deck(seen)) return "the hands, the bottom and the tricks are not the two decks";
    return unreachable_round_fault(record);
}

}  // namespace quorv::quorvan::round
