// The headless round loop: four bots play whole rounds with log output only. It drives the
// players through their Python attributes, so any player object with `hand` and `play`
// takes part; each bot's turn releases the GIL inside `play`.
#include <algorithm>
#include <optional>

#include "cardrules/bot_bindings.hpp"
#include "cardrules/exports.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::cardrules {

namespace {

constexpr int kHandSize = 25;
constexpr int kSeats = 4;

py::object rule(const char* name) { return py::module_::import("QuorvCode.cardrules").attr(name); }

py::tuple deal_cards(py::object deck) {
    py::module_::import("random").attr("shuffle")(deck);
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
        if (py::len(bot.attr("hand")) == 0) return false;
    }
    return true;
}

int simulate_round(py::sequence bots, py::object trump_suit, py::object trump_rank, int starting_player,
                   py::object bottom_cards, int bottom_owner) {
    py::object owner = bots[static_cast<std::size_t>(bottom_owner)];
    py::tuple picked = rule("pickup_bottom")(owner.attr("hand"), bottom_cards, py::arg("trump_suit") = trump_suit,
                                             py::arg("trump_rank") = trump_rank);
    py::tuple discarded = rule("discard_bottom")(picked[0], py::arg("trump_suit") = trump_suit,
                                                 py::arg("trump_rank") = trump_rank, py::arg("is_baguo") = false);
    owner.attr("hand") = discarded[0];
    py::object discards = discarded[1];

    py::list defense_team;
    defense_team.append(starting_player);
    defense_team.append((starting_player + 2) % kSeats);
    py::list attack_team;
    for (int seat = 0; seat < kSeats; ++seat) {
        if (!defense_team.contains(seat)) attack_team.append(seat);
    }
    int trick_winner = starting_player;
    int attack_score = 0;
    toolkit::log_debug("Player %s receives bottom cards: %s", starting_player, bottom_cards);
    toolkit::log_debug(" and discards: %s", discards);
    toolkit::log_debug("Defense: Players %s, Attack: Players %s", defense_team, attack_team);

    py::object calculate_score = rule("calculate_score");
    py::object get_winner = rule("get_winner");
    while (every_hand_holds_cards(bots)) {
        py::list trick;
        std::optional<py::ssize_t> expected_card_count;
        for (int i = 0; i < kSeats; ++i) {
            int player = (trick_winner + i) % kSeats;
            py::object bot = bots[static_cast<std::size_t>(player)];
            py::object cards_played = bot.attr("play")(trick);
            if (!expected_card_count) {
                expected_card_count = static_cast<py::ssize_t>(py::len(cards_played));
            } else {
                cards_played = cards_played[py::slice(0, *expected_card_count, 1)];
            }
            trick.append(py::make_tuple(player, cards_played));
            py::object hand = bot.attr("hand");
            for (py::handle card : cards_played) hand.attr("remove")(card);
            toolkit::log_debug("Player %s plays: %s", player, cards_played);
        }
        int score = calculate_score(trick).cast<int>();
        int winner = get_winner(trick, trump_suit, trump_rank).cast<int>();
        toolkit::log_debug("Winner: Player %s, Score in trick: %s", winner, score);
        if (attack_team.contains(winner)) attack_score += score;
        trick_winner = winner;
    }
    if (attack_team.contains(trick_winner)) {
        py::list bottom_trick;
        bottom_trick.append(py::make_tuple(trick_winner, discards));
        int bottom_score = calculate_score(bottom_trick).cast<int>();
        attack_score += bottom_score;
        toolkit::log_info("Attack team receives bottom score: %s", bottom_score);
    }
    toolkit::log_info("Attack Team Score: %s", attack_score);
    if (attack_score > 80) {
        toolkit::log_info("Attack team wins the round!");
    } else {
        toolkit::log_info("Defense team holds \u2014 they win the round!");
    }
    return attack_score;
}

void play_game(int rounds) {
    py::object bot_class = rule("RuleBasedBot");
    py::object sort_key = rule("card_sort_key");
    py::object partial = py::module_::import("functools").attr("partial");
    py::object sorted = py::module_::import("builtins").attr("sorted");
    for (int rnd = 0; rnd < rounds; ++rnd) {
        toolkit::log_info("\n=== Round %s ===", rnd + 1);
        py::object deck = rule("create_deck")();
        py::tuple dealt = rule("deal_cards")(deck);
        py::list hands = dealt[0];
        py::object bottom = dealt[1];
        py::tuple call = rule("choose_trump")(hands);
        py::object trump_owner = call[0];
        py::object trump_suit = call[1];
        py::object trump_rank = call[2];
        toolkit::log_info("Trump Suit: %s, Trump Rank: %s, Chosen by Player %s", trump_suit, trump_rank, trump_owner);
        py::list bots;
        for (int seat = 0; seat < kSeats; ++seat) bots.append(bot_class(seat, trump_suit, trump_rank));
        py::object key = partial(sort_key, py::arg("trump_suit") = trump_suit, py::arg("trump_rank") = trump_rank);
        for (int seat = 0; seat < kSeats; ++seat) {
            py::object bot = bots[static_cast<std::size_t>(seat)];
            bot.attr("hand") = sorted(hands[static_cast<std::size_t>(seat)], py::arg("key") = key);
            toolkit::log_debug("Player %s Hand: %s", seat, bot.attr("hand"));
        }
        rule("simulate_round")(bots, trump_suit, trump_rank, trump_owner, bottom, trump_owner);
    }
    toolkit::log_info("\n=== Game Over ===");
}

}  // namespace

void register_round_loop(py::module_& m) {
    def_public(m, "deal_cards", &deal_cards, py::arg("deck"),
               "Shuffles the deck in place; (hands, bottom): four hands of 25 cards and the rest.");
    def_public(m, "simulate_round", &simulate_round, py::arg("bots"), py::arg("trump_suit"), py::arg("trump_rank"),
               py::arg("starting_player"), py::arg("bottom_cards"), py::arg("bottom_owner"),
               "Plays one round from the bottom pickup to the decision; returns the attacking side's points.");
    def_public(m, "play_game", &play_game, py::arg("rounds") = 1, "Plays `rounds` headless rounds of four bots.");
}

}  // namespace quorv::cardrules
