// The lead ladder: aces, plain tractors and pairs, a high single, trump structures without
// jokers, a flush into suits the others are out of, and the lowest structure or card.
#include <optional>

#include "core/bots/card_tally.hpp"
#include "core/bots/lead_search.hpp"
#include "core/bots/log_text.hpp"
#include "core/bots/play_steps.hpp"

namespace quorv::bots {

using rules::Card;
using rules::Cards;
using rules::Pattern;
using rules::Rank;

namespace {

// Copies are kept apart and hand order is preserved, so two kings of the suit give a result of
// size 2; the size tests in lead_aces count on that.
Cards of_rank_in_suit(std::span<const Card> cards, Rank rank, rules::Suit suit) {
    Cards result;
    for (Card card : cards) {
        if (card.rank() == rank && card.suit() == suit) result.push_back(card);
    }
    return result;
}

// L1: the first distinct plain ace, with its kings (and queens) when they make it strong.
std::optional<Cards> lead_aces(std::span<const Card> non_trumps) {
    Cards aces;
    for (Card card : non_trumps) {
        if (card.rank() == Rank::Ace) aces.push_back(card);
    }
    if (aces.empty()) return std::nullopt;
    // The first ace in hand order fixes the suit, and aces of other suits play no part from here
    // on.
    Card ace = aces.front();
    CardTally ace_counts(aces);
    Cards same_suit_kings = of_rank_in_suit(non_trumps, Rank::King, ace.suit());
    if (ace_counts.count(ace) == 1) {
        // A single ace takes kings along only as a pair: A K K goes out together, while A with one
        // K leads the ace alone.
        if (same_suit_kings.size() > 1) return Cards{ace, same_suit_kings[0], same_suit_kings[1]};
        return Cards{ace};
    }
    // Both aces take whatever kings there are, giving A A, A A K or A A K K.
    Cards group = joined(Cards{ace, ace}, same_suit_kings);
    Cards same_suit_queens = of_rank_in_suit(non_trumps, Rank::Queen, ace.suit());
    // Queens join only behind a king: one king needs at least two queens (A A K Q Q), two kings
    // need just one (A A K K Q). With no king the queens stay in hand.
    if ((same_suit_kings.size() == 1 && same_suit_queens.size() >= 2) ||
        (same_suit_kings.size() == 2 && !same_suit_queens.empty())) {
        group = joined(group, same_suit_queens);
    }
    return group;
}

// The search returns its first hit, so sorting strongest first makes it favour high cards. A pair
// is tried only when no tractor of any size is found.
std::optional<Cards> lead_tractor_or_pair(const BotView& bot, std::span<const Card> cards) {
    Cards strongest = strongest_first(bot.trump, cards);
    if (auto tractor = try_play_pattern(bot, strongest, Pattern::Tractor)) return tractor;
    return try_play_pattern(bot, strongest, Pattern::Pairs);
}

// The cards a suit key of suit_empty_players selects: "TRUMP" and the trump suit give every
// trump; a key that names no suit gives none.
Cards cards_of_suit_key(const BotView& bot, const std::string& key) {
    if (key == "TRUMP") return bot.trump.cards_of_suit(bot.hand, rules::EffectiveSuit::Trump);
    std::optional<rules::Suit> suit = rules::plain_suit_from_text(key);
    if (!suit) return {};
    const rules::TrumpSettings& settings = bot.trump.settings();
    // Cards of the trump suit count as trump, so its key must be looked up as Trump and not as a
    // plain suit.
    if (settings.kind == rules::TrumpSuitKind::Suit && settings.suit == *suit) {
        return bot.trump.cards_of_suit(bot.hand, rules::EffectiveSuit::Trump);
    }
    return bot.trump.cards_of_suit(bot.hand, rules::plain_effective_suit(*suit));
}

// L6: a flush of a suit all three other seats are out of.
std::optional<Cards> lead_flush_into_voids(const BotView& bot, core::LogSink& log) {
    for (const SuitVoids& entry : bot.suit_empty_players) {
        // Three seats without the bot's own are the three others: for seat 0, [1, 2, 3] passes
        // while [0, 2, 3] and [1, 2] are skipped. The first entry that also passes the size tests
        // below decides the lead.
        if (entry.seats.size() != 3 || std::find(entry.seats.begin(), entry.seats.end(), bot.player_id) !=
                                           entry.seats.end()) {
            continue;
        }
        log_lazily(log, core::LogLevel::Debug, [&] {
            return "Player " + std::to_string(bot.player_id) +
                   " has suit_empty_players: " + suit_voids_text(bot.suit_empty_players);
        });
        Cards flush_cards = cards_of_suit_key(bot, entry.key);
        bool is_trump_key = entry.key == "TRUMP";
        // Under the "TRUMP" key the flush must be the whole hand: four trumps in a hand of five do
        // not qualify.
        if (is_trump_key && flush_cards.size() == bot.hand.size()) return flush_cards;
        if (!is_trump_key && flush_cards.size() >= 3) return flush_cards;
    }
    return std::nullopt;
}

}  // namespace

// Each step returns as soon as it finds a play, so the order of the steps is the bot's priority
// and moving one changes its leads.
Cards choose_lead(const BotView& bot, core::LogSink& log) {
    const rules::TrumpRules& trump = bot.trump;
    Cards non_trumps;
    Cards trumps;
    non_trumps.reserve(bot.hand.size());
    trumps.reserve(bot.hand.size());
    for (Card card : bot.hand) (trump.is_trump(card) ? trumps : non_trumps).push_back(card);

    if (auto aces = lead_aces(non_trumps)) return *aces;
    if (auto structure = lead_tractor_or_pair(bot, non_trumps)) return *structure;
    for (Card card : non_trumps) {
        // This takes the first card in hand order that reaches 11, not the highest. No plain ace
        // can be left here, since lead_aces would have returned.
        if (trump.value(card) >= 11) return {card};
    }
    if (!trumps.empty()) {
        Cards non_jokers;
        for (Card card : trumps) {
            if (!card.is_joker()) non_jokers.push_back(card);
        }
        if (!non_jokers.empty()) {
            // Jokers are removed before the search, so they neither join a structure nor add to
            // the candidate count that the joker rules test.
            if (auto structure = lead_tractor_or_pair(bot, non_jokers)) return *structure;
        }
    }
    if (auto flush = lead_flush_into_voids(bot, log)) return *flush;

    Cards full_sorted = weakest_first(trump, bot.hand);
    // Plain cards and trumps without jokers have both been searched by now, so what this pass over
    // the whole hand adds is structures with jokers. Weakest first makes it give up the lowest
    // one.
    if (auto tractor = try_play_pattern(bot, full_sorted, Pattern::Tractor)) return *tractor;
    if (auto pair = try_play_pattern(bot, full_sorted, Pattern::Pairs)) return *pair;
    // An empty hand gives an empty play, and front() below needs at least one card.
    if (full_sorted.empty()) return {};
    return {full_sorted.front()};
}

}  // namespace quorv::bots
