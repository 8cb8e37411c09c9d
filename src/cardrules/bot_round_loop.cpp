// The headless round loop: four bots play whole rounds with log output only. It drives the
// players through their Python attributes, so any player object with `hand` and `play`
// takes part; each bot's turn releases the GIL inside `play`.
#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "cardrules/bot_bindings.hpp"
#include "cardrules/bot_convert.hpp"
#include "cardrules/bot_log.hpp"
#include "cardrules/deck_shuffle.hpp"
#include "cardrules/exports.hpp"
#include "cardrules/bot_names.hpp"
#include "core/bots/round_tricks.hpp"
#include "toolkit/module_imports.hpp"

namespace quorv::cardrules {

namespace {

// Plays whole rounds among four bots and settles which side wins. play_game deals a deck, has
// trump chosen, builds the bots with sorted hands and passes them to simulate_round, which gives
// the bottom to its owner, sets the discards aside, plays the tricks and adds up the attackers'
// points. The tricks run either in the core or through each player's Python methods, and both ways
// return a TrickPlay. The choice rests on native_rules, which register_round_loop fills at import
// and which is compared with the module's current attributes.
constexpr int kHandSize = 25;
constexpr int kSeats = 4;

py::object rule(const char* name) { return module_attr(name); }

PYBIND11_CONSTINIT toolkit::HeldModule functools_module("functools");
PYBIND11_CONSTINIT toolkit::HeldModule builtins_module("builtins");

// Bounds are clamped to the deck size, so a short deck gives short or empty hands, not an error.
// With 108 cards seat 3 gets positions 75 to 99 and the bottom starts at 100; with 60 cards the
// hands hold 25, 25, 10 and 0 and the bottom is empty.
py::tuple deal_cards(py::object deck) {
    shuffle_deck(deck);
    auto size = static_cast<py::ssize_t>(py::len(deck));
    py::list hands;
    for (int seat = 0; seat < kSeats; ++seat) {
        py::ssize_t start = std::min<py::ssize_t>(size, seat * kHandSize);
        py::ssize_t stop = std::min<py::ssize_t>(size, (seat + 1) * kHandSize);
        hands.append(deck[py::slice(start, stop, 1)]);
    }
    py::ssize_t bottom_start = std::min<py::ssize_t>(size, kSeats * kHandSize);
    return py::make_tuple(hands, deck[py::slice(bottom_start, size, 1)]);
}

bool every_hand_holds_cards(const py::sequence& bots) {
    for (py::handle bot : bots) {
        if (py::len(bot.attr(bot_names.hand.get())) == 0) return false;
    }
    return true;
}

// The module's own rule functions and bot class, kept at import: the loop plays natively
// only while callers have rebound none of them.
struct NativeRules {
    py::handle card_sort_key;
    py::handle calculate_score;
    py::handle get_winner;
    py::handle bot_class;
};
// These handles own nothing: the references released in register_round_loop keep the objects
// alive, and until that has run the handles are null.
NativeRules native_rules;

// A player is the module's own bot when its class is RuleBasedBot itself (no subclass)
// and no `play` of its own shadows the class's.
bool is_native_bot(py::handle player) {
    if (py::type::handle_of(player).ptr() != native_rules.bot_class.ptr()) return false;
    // Only the instance's own dict is searched, since a normal attribute lookup would find the
    // class's play as well.
    PyObject** dict = _PyObject_GetDictPtr(player.ptr());
    return dict == nullptr || *dict == nullptr || PyDict_GetItem(*dict, bot_names.play.get().ptr()) == nullptr;
}

// The checks cover what play_tricks_natively relies on: four seats, the module's own scoring and
// winner rules, and hands that are real lists. The bottom rules are not compared, because
// simulate_round calls them through the module either way.
bool plays_natively(const py::sequence& bots) {
    if (py::len(bots) != kSeats) return false;
    if (rule("calculate_score").ptr() != native_rules.calculate_score.ptr()) return false;
    if (rule("get_winner").ptr() != native_rules.get_winner.ptr()) return false;
    for (py::handle bot : bots) {
        if (!is_native_bot(bot) || !PyList_Check(bot.attr(bot_names.hand.get()).ptr())) return false;
    }
    return true;
}

struct TrickPlay {
    int last_winner = 0;
    int attack_score = 0;
};

// Four of the module's own bots: the whole trick play runs in the core with the GIL released,
// then the log lines are written in order and each hand keeps what its seat did not play.
TrickPlay play_tricks_natively(const py::sequence& bots, const py::object& trump_suit, const py::object& trump_rank,
                               int starting_player, const py::list& attack_team, const LogLevels& levels) {
    // The core plays from these views, so the Python hands stay as they were until the loop after
    // the run.
    std::array<bots::BotView, kSeats> seats;
    for (int seat = 0; seat < kSeats; ++seat) seats[static_cast<std::size_t>(seat)] = player_view(bots[static_cast<std::size_t>(seat)]);
    // The Python values are turned into C++ ones before run_released gives up the GIL; the lambda
    // must not touch Python objects.
    std::vector<long> attackers;
    for (py::handle seat : attack_team) attackers.push_back(seat.cast<long>());
    rules::TrumpRules trump = trump_rules(trump_suit, trump_rank);
    bots::RoundTricks round = run_released(
        [&](core::LogSink& log) { return bots::play_tricks(seats, trump, starting_player, attackers, log); }, levels);
    for (int seat = 0; seat < kSeats; ++seat) {
        py::object bot = bots[static_cast<std::size_t>(seat)];
        py::object hand = bot.attr(bot_names.hand.get());
        // Assigning the whole slice keeps the same list object, so other holders of the hand see
        // the change. Step 1 allows the new content to be shorter.
        hand[py::slice(0, static_cast<py::ssize_t>(py::len(hand)), 1)] = cards_to_py(seats[static_cast<std::size_t>(seat)].hand);
        if (round.used_evaluator[static_cast<std::size_t>(seat)]) strategic_evaluator(bot);
    }
    return {static_cast<int>(round.last_winner), round.attack_score};
}

// Refuses a play that offers a card the hand does not hold (or more copies than it holds),
// before any hand of the trick changes.
void require_held(const py::object& hand, const py::object& cards_played, int player) {
    auto remaining = py::reinterpret_steal<py::list>(PySequence_List(hand.ptr()));  // a copy, even of a list
    if (!remaining) throw py::error_already_set();
    for (py::handle card : cards_played) {
        // Each accepted card is struck from the copy, so duplicates count: if the hand has one
        // copy and the play offers two, the first passes and the second raises ValueError.
        if (!remaining.contains(card)) {
            throw py::value_error(py::str("Player {} cannot play {!r}: it is not in the hand")
                                      .format(player, card)
                                      .cast<std::string>());
        }
        remaining.attr("remove")(card);
    }
}

// Any players: each turn goes through the player's own `play`. The cards leave the hands
// once all four plays of a trick are known to be held.
TrickPlay play_tricks_through_python(const py::sequence& bots, const py::object& trump_suit,
                                     const py::object& trump_rank, int starting_player, const py::list& attack_team,
                                     const LogLevels& levels) {
    // The starting player stands in as last winner, so that seat leads the first trick. If a hand
    // is empty at the outset, this value is returned unchanged.
    TrickPlay round{starting_player, 0};
    py::object calculate_score = rule("calculate_score");
    py::object get_winner = rule("get_winner");
    while (every_hand_holds_cards(bots)) {
        py::list trick;
        std::vector<std::pair<py::object, py::object>> leaving;  // (hand, cards) of each play
        // The leader's play sets this and the other three are cut to it: after a lead of 2 cards,
        // a reply of 3 counts only its first 2. A shorter reply stays short.
        std::optional<py::ssize_t> expected_card_count;
        for (int i = 0; i < kSeats; ++i) {
            // Seats follow the leader and wrap round: after a win by seat 2 the order is 2, 3, 0,
            // 1.
            int player = (round.last_winner + i) % kSeats;
            py::object bot = bots[static_cast<std::size_t>(player)];
            py::object cards_played = bot.attr("play")(trick);
            if (!expected_card_count) {
                expected_card_count = static_cast<py::ssize_t>(py::len(cards_played));
            } else {
                cards_played = cards_played[py::slice(0, *expected_card_count, 1)];
            }
            py::object hand = bot.attr(bot_names.hand.get());
            require_held(hand, cards_played, player);
            trick.append(py::make_tuple(player, cards_played));
            leaving.emplace_back(hand, cards_played);
            levels.debug("Player %s plays: %s", player, cards_played);
        }
        // Removal waits for all four turns, so an error in any of them leaves this trick's cards
        // in the hands. Each remove drops one equal card and keeps further copies.
        for (const auto& [hand, cards_played] : leaving) {
            for (py::handle card : cards_played) hand.attr("remove")(card);
        }
        int score = calculate_score(trick).cast<int>();
        int winner = get_winner(trick, trump_suit, trump_rank).cast<int>();
        levels.debug("Winner: Player %s, Score in trick: %s", winner, score);
        if (attack_team.contains(winner)) round.attack_score += score;
        round.last_winner = winner;
    }
    return round;
}

int simulate_round(py::sequence bots, py::object trump_suit, py::object trump_rank, int starting_player,
                   py::object bottom_cards, int bottom_owner) {
    LogLevels levels;
    py::object owner = bots[static_cast<std::size_t>(bottom_owner)];
    py::tuple picked = rule("pickup_bottom")(owner.attr(bot_names.hand.get()), bottom_cards, py::arg("trump_suit") = trump_suit,
                                             py::arg("trump_rank") = trump_rank);
    py::tuple discarded = rule("discard_bottom")(picked[0], py::arg("trump_suit") = trump_suit,
                                                 py::arg("trump_rank") = trump_rank, py::arg("is_baguo") = false);
    // This must precede plays_natively and the tricks, which read the hand from the bot. The
    // discards are kept for scoring after the last trick.
    owner.attr(bot_names.hand.get()) = discarded[0];
    py::object discards = discarded[1];

    py::list defense_team;
    // The starting player and the seat opposite defend: for seat 3 these are 3 and (3 + 2) % 4 =
    // 1, leaving 0 and 2 to attack.
    defense_team.append(starting_player);
    defense_team.append((starting_player + 2) % kSeats);
    py::list attack_team;
    for (int seat = 0; seat < kSeats; ++seat) {
        if (!defense_team.contains(seat)) attack_team.append(seat);
    }
    levels.debug("Player %s receives bottom cards: %s", starting_player, bottom_cards);
    levels.debug(" and discards: %s", discards);
    levels.debug("Defense: Players %s, Attack: Players %s", defense_team, attack_team);

    TrickPlay round = plays_natively(bots)
                          ? play_tricks_natively(bots, trump_suit, trump_rank, starting_player, attack_team, levels)
                          : play_tricks_through_python(bots, trump_suit, trump_rank, starting_player, attack_team, levels);
    int attack_score = round.attack_score;
    // The discards count only if the attackers took the last trick. Wrapped as a trick with one
    // play, they can be scored by the ordinary rule.
    if (attack_team.contains(round.last_winner)) {
        py::list bottom_trick;
        bottom_trick.append(py::make_tuple(round.last_winner, discards));
        int bottom_score = rule("calculate_score")(bottom_trick).cast<int>();
        attack_score += bottom_score;
        levels.info("Attack team receives bottom score: %s", bottom_score);
    }
    levels.info("Attack Team Score: %s", attack_score);
    // The limit is strict: 70 trick points plus a bottom of 10 make 80 and the defenders hold,
    // while a bottom of 15 makes 85 and the attackers win.
    if (attack_score > 80) {
        levels.info("Attack team wins the round!");
    } else {
        levels.info("Defense team holds \u2014 they win the round!");
    }
    return attack_score;
}

// sorted(hand, key=partial(card_sort_key, ...)) without a Python call per card: a new list
// of the hand's own objects in the same stable order.
py::list sorted_for_display(const py::object& hand, const rules::TrumpRules& trump) {
    // A list or tuple comes back as the same object, anything else as a new list. The pointers in
    // keyed are borrowed from it, so items must outlive them.
    py::object items = py::reinterpret_steal<py::object>(PySequence_Fast(hand.ptr(), "expected a list of cards"));
    if (!items) throw py::error_already_set();
    const auto size = static_cast<std::size_t>(PySequence_Fast_GET_SIZE(items.ptr()));
    PyObject** elements = PySequence_Fast_ITEMS(items.ptr());
    std::vector<std::pair<rules::SortKey, PyObject*>> keyed;
    keyed.reserve(size);
    for (std::size_t i = 0; i < size; ++i) keyed.emplace_back(trump.sort_key(card_from_py(elements[i])), elements[i]);
    // Only the keys are compared; comparing whole pairs would order equal cards by address instead
    // of by their place in the hand.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    py::list sorted;
    for (const auto& [key, item] : keyed) sorted.append(py::handle(item));
    return sorted;
}

void play_game(int rounds) {
    py::object bot_class = rule("RuleBasedBot");
    py::object sort_key = rule("card_sort_key");
    py::object partial = functools_module.get().attr("partial");
    py::object sorted = builtins_module.get().attr("sorted");
    for (int rnd = 0; rnd < rounds; ++rnd) {
        LogLevels levels;
        levels.info("\n=== Round %s ===", rnd + 1);
        py::object deck = rule("create_deck")();
        py::tuple dealt = rule("deal_cards")(deck);
        py::list hands = dealt[0];
        py::object bottom = dealt[1];
        py::tuple call = rule("choose_trump")(hands);
        py::object trump_owner = call[0];
        py::object trump_suit = call[1];
        py::object trump_rank = call[2];
        levels.info("Trump Suit: %s, Trump Rank: %s, Chosen by Player %s", trump_suit, trump_rank, trump_owner);
        py::list bots;
        for (int seat = 0; seat < kSeats; ++seat) bots.append(bot_class(seat, trump_suit, trump_rank));
        py::object key = partial(sort_key, py::arg("trump_suit") = trump_suit, py::arg("trump_rank") = trump_rank);
        // With a rebound card_sort_key the hands go through Python's sorted, so the caller's key
        // decides the order.
        bool native_sort = sort_key.ptr() == native_rules.card_sort_key.ptr();
        rules::TrumpRules trump = trump_rules(trump_suit, trump_rank);
        for (int seat = 0; seat < kSeats; ++seat) {
            py::object bot = bots[static_cast<std::size_t>(seat)];
            py::object hand = hands[static_cast<std::size_t>(seat)];
            bot.attr(bot_names.hand.get()) = native_sort ? sorted_for_display(hand, trump) : sorted(hand, py::arg("key") = key);
            levels.debug("Player %s Hand: %s", seat, bot.attr(bot_names.hand.get()));
        }
        // The trump owner is passed twice: as leader of the first trick, and so a defender, and as
        // the seat that takes the bottom.
        rule("simulate_round")(bots, trump_suit, trump_rank, trump_owner, bottom, trump_owner);
    }
    LogLevels().info("\n=== Game Over ===");
}

}  // namespace

// Must run after the four attributes named below are set on the module, because m.attr raises
// AttributeError for a missing one.
void register_round_loop(py::module_& m) {
    // Held for the life of the process, like the module's functions themselves.
    auto keep = [&](const char* name) { return py::object(m.attr(name)).release(); };
    native_rules = {keep("card_sort_key"), keep("calculate_score"), keep("get_winner"), keep("RuleBasedBot")};
    // Records the stock parts of random.Random at import; shuffle_deck compares against them later
    // and calls the Python shuffle if they no longer match.
    keep_stock_random();
    def_public(m, "deal_cards", &deal_cards, py::arg("deck"),
               "Shuffles the deck in place; (hands, bottom): four hands of 25 cards and the rest.");
    def_public(m, "simulate_round", &simulate_round, py::arg("bots"), py::arg("trump_suit"), py::arg("trump_rank"),
               py::arg("starting_player"), py::arg("bottom_cards"), py::arg("bottom_owner"),
               "Plays one round from the bottom pickup to the decision; returns the attacking side's points.");
    def_public(m, "play_game", &play_game, py::arg("rounds") = 1, "Plays `rounds` headless rounds of four bots.");
}

}  // namespace quorv::cardrules
