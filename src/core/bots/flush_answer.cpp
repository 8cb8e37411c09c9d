// The answer to a flush lead, by fixed rules. Most steps arrange a list so that the cards
// to play stand at its end, then take the last n of it.
#include <algorithm>

#include "core/bots/card_tally.hpp"
#include "core/bots/lead_search.hpp"
#include "core/bots/log_text.hpp"
#include "core/bots/play_steps.hpp"
#include "core/rules/pairs.hpp"
#include "core/rules/tractor_split.hpp"

namespace quorv::bots {

using rules::Card;
using rules::Cards;
using rules::Rank;

namespace {

using Tractors = std::vector<Cards>;

// `pairs` and each tractor hold one card per pair, so their sizes count pairs, and `doubled` turns
// them into cards to play. `pairs` also includes the pairs that lie in tractors.
struct Structure {
    Cards pairs;
    Tractors tractors;
};

// Copies the cards out of `found`, which is gone once the function returns.
Structure structure_of(std::span<const Card> cards, const rules::TrumpRules& trump) {
    rules::PairStructure found = rules::find_pairs_tractors(cards, trump);
    Structure structure{Cards(found.pairs().begin(), found.pairs().end()), {}};
    for (rules::Tractor tractor : found.tractors()) {
        auto cards_of = found.cards_of(tractor);
        structure.tractors.emplace_back(cards_of.begin(), cards_of.end());
    }
    return structure;
}

Cards flattened(const Tractors& tractors) {
    Cards cards;
    for (const Cards& tractor : tractors) cards.insert(cards.end(), tractor.begin(), tractor.end());
    return cards;
}

// The bot's tractors, or pieces cut from them, matched in order to the lead's tractors;
// empty when they cannot all be matched.
Tractors tractor_follow_response(const Tractors& lead_tractors, const Tractors& candidate_tractors) {
    // Lengths are counted in pairs: lead tractors of two and three pairs ask for {2, 3}.
    std::vector<int> lengths;
    for (const Cards& tractor : lead_tractors) lengths.push_back(static_cast<int>(tractor.size()));
    return rules::first_split<Card>(candidate_tractors, lengths);
}

int total_pairs(const Tractors& tractors) {
    int total = 0;
    for (const Cards& tractor : tractors) total += static_cast<int>(tractor.size());
    return total;
}

bool is_point_card(Card card) { return card.rank() == Rank::King || card.rank() == Rank::Ten; }

// Jokers and cards of the trump rank in any suit; without a trump rank only jokers. Other trumps
// do not count as high.
bool is_high_value(Card card, const rules::TrumpRules& trump) {
    Rank rank = card.rank();
    return rank == Rank::RedJoker || rank == Rank::BlackJoker ||
           (trump.settings().rank && rank == *trump.settings().rank);
}

// `chosen` with the last n of `source` put in front of it (nothing when n is not positive).
Cards fill_front(std::span<const Card> source, int n, std::span<const Card> chosen) {
    if (n <= 0) return Cards(chosen.begin(), chosen.end());
    return joined(last_cards(source, static_cast<std::size_t>(n)), chosen);
}

int count_of(std::span<const Card> cards) { return static_cast<int>(cards.size()); }

// Works out one answer. `run` picks a method by how many cards of the lead's suit the hand holds,
// and that method returns a candidate which `final_check` brings to the required size. Lists are
// ordered with the cards to keep in front, so taking from the end gives up the least wanted ones.
// The object keeps references to the bot, analysis and log, which must outlive it.
class FlushAnswer {
public:
    FlushAnswer(const BotView& bot, const TrickAnalysis& analysis, core::LogSink& log)
        : bot_(bot), trump_(bot.trump), a_(analysis), log_(log), lead_(structure_of(analysis.lead_cards, trump_)) {}

    // For a lead of five cards, holding seven of the suit leaves a choice within it, holding
    // exactly five leaves none, holding three forces those and adds two others, and holding none
    // allows a discard or a ruff.
    Cards run() {
        log_lazily(log_, core::LogLevel::Debug, [&] {
            return "leads flush pattern: " + std::string(rules::pattern_name(a_.lead_pattern)) +
                   ", pairs: " + rules::cards_repr(lead_.pairs) + ", tractors: " + tractors_text(lead_.tractors);
        });
        Cards same_suit_cards = strongest_first(trump_, trump_.cards_of_suit(bot_.hand, a_.lead_suit));
        int held = count_of(same_suit_cards);
        Cards candidate;
        if (held > a_.required_count) {
            candidate = more_of_the_suit(same_suit_cards);
        } else if (held == a_.required_count) {
            candidate = same_suit_cards;
        } else if (held > 0) {
            candidate = short_in_the_suit(same_suit_cards);
        } else {
            candidate = void_in_the_suit();
        }
        return final_check(std::move(candidate));
    }

private:
    // The weakest cards of the suit not yet chosen, in front of `candidate`, up to the lead's size.
    Cards fill_with_singles(std::span<const Card> same_suit_cards, Cards candidate) const {
        int needed = a_.required_count - count_of(candidate);
        if (needed <= 0) return candidate;
        Cards remaining_singles = strongest_first(trump_, cards_not_in(same_suit_cards, candidate));
        return fill_front(remaining_singles, needed, candidate);
    }

    // Precondition: the hand holds more cards of the suit than the lead requires. Answers the
    // lead's tractors first, then its pairs, then its singles, staying inside the suit throughout.
    Cards more_of_the_suit(const Cards& same_suit_cards) const {
        Structure response = structure_of(same_suit_cards, trump_);
        // With fewer pairs than the lead, all of them are played. Against seven cards with three
        // pairs, a hand with two pairs gives those four cards and its three weakest singles.
        if (response.pairs.size() < lead_.pairs.size()) {
            return fill_with_singles(same_suit_cards, doubled(response.pairs));
        }
        if (!lead_.tractors.empty()) {
            Tractors matched = tractor_follow_response(lead_.tractors, response.tractors);
            Cards candidate = flattened(matched);
            // A lead of three pairs, two of them in a tractor, leaves one pair to find after a
            // match. If nothing matched, `candidate` is empty and all three come from the weakest
            // pairs. The test above ensures that the hand has enough.
            int pairs_needed_count = count_of(lead_.pairs) - total_pairs(matched);
            if (pairs_needed_count > 0) {
                Cards pairs_needed = strongest_first(trump_, cards_not_in(response.pairs, candidate));
                candidate = fill_front(pairs_needed, pairs_needed_count, candidate);
            }
            // Up to here `candidate` holds one card per pair; it must be doubled before singles
            // are counted against the required size.
            return fill_with_singles(same_suit_cards, doubled(candidate));
        }
        if (!lead_.pairs.empty()) {
            Cards response_pairs = strongest_first(trump_, response.pairs);
            Cards weakest = last_cards(response_pairs, lead_.pairs.size());
            return fill_with_singles(same_suit_cards, doubled(weakest));
        }
        // Singles only: keep unpaired aces and kings longest, then pairs, then play low singles.
        Cards kept_high;
        // A paired ace or king is not set aside here; it stays with the pairs. From A, Q, Q, 9, 4
        // the order is the same again, so two cards give 9 and 4, while three also break the
        // queens.
        for (Card card : same_suit_cards) {
            bool high = card.rank() == Rank::Ace || card.rank() == Rank::King;
            if (high && !rules::contains(response.pairs, card)) kept_high.push_back(card);
        }
        Cards remaining = cards_not_in(same_suit_cards, kept_high);
        Cards candidate;
        if (!response.pairs.empty()) {
            Cards remaining_singles = strongest_first(trump_, cards_not_in(remaining, response.pairs));
            Cards pairs = strongest_first(trump_, doubled(response.pairs));
            candidate = joined(joined(kept_high, pairs), remaining_singles);
        } else {
            candidate = joined(kept_high, strongest_first(trump_, remaining));
        }
        return last_cards(candidate, static_cast<std::size_t>(a_.required_count));
    }

    // Every card of the lead's suit is played, and only the gap is filled from the rest of the
    // hand. Jokers and trump-rank cards are set aside and enter only when the other cards cannot
    // fill the gap.
    Cards short_in_the_suit(const Cards& same_suit_cards) const {
        Cards candidate = same_suit_cards;
        int needed = a_.required_count - count_of(candidate);
        Cards others = cards_not_in(bot_.hand, candidate);
        Cards high_value_cards;
        Cards remaining;
        for (Card card : others) (is_high_value(card, trump_) ? high_value_cards : remaining).push_back(card);

        // With four cards to find and three others left, one high card is added, the weakest.
        if (count_of(remaining) < needed) {
            Cards high_sorted = strongest_first(trump_, high_value_cards);
            remaining = fill_front(high_sorted, needed - count_of(remaining), remaining);
        } else if (count_of(remaining) > needed) {
            // Takes structures out of the discard pool while enough cards remain. The factor 2
            // turns pairs into cards: with three cards needed and eight in the pool, a tractor of
            // two pairs can go, as 8 > 7, and leaves four. The strict comparison leaves at least
            // one card more than needed.
            Structure structure = structure_of(remaining, trump_);
            for (const Cards& tractor : structure.tractors) {
                if (count_of(remaining) > needed + 2 * count_of(tractor)) remaining = cards_not_in(remaining, tractor);
            }
            // This list includes tractor pairs too, so a tractor too long to spare whole may still
            // be spared pair by pair. For a pair already removed with its tractor, the removal
            // changes nothing.
            for (Card pair : structure.pairs) {
                if (count_of(remaining) > needed + 2) remaining = cards_not_in(remaining, Cards{pair});
            }
            if (count_of(remaining) > needed) {
                Cards point_cards;
                Cards ordinary;
                for (Card card : remaining) (is_point_card(card) ? point_cards : ordinary).push_back(card);
                ordinary = strongest_first(trump_, ordinary);
                // The end of the list is played first: points go to a partner who is winning, and
                // are otherwise held back behind the ordinary cards.
                remaining = bot_.is_partner(a_.current_trick_winner) ? joined(ordinary, point_cards)
                                                                      : joined(point_cards, ordinary);
            }
        }
        return fill_front(remaining, needed, candidate);
    }

    // With no card of the lead's suit, any cards may be played. The choice is to give points when
    // the trick should not be beaten, else to ruff if the trumps can answer the lead's structure,
    // else to discard.
    Cards void_in_the_suit() const {
        const Cards& candidate = bot_.hand;
        Cards remaining;
        if (a_.not_to_beat) {
            Cards point_cards;
            Cards ordinary;
            for (Card card : candidate) (is_point_card(card) ? point_cards : ordinary).push_back(card);
            // Point cards stand last and so are given first. With two of them and three cards
            // required, the third is the weakest ordinary card.
            remaining = joined(strongest_first(trump_, ordinary), point_cards);
            log_lazily(log_, core::LogLevel::Debug, [&] {
                return "Player " + std::to_string(bot_.player_id) +
                       " not to beat, giving point cards: " + rules::cards_repr(remaining);
            });
        } else if (auto ruff = ruff_with_trumps(candidate)) {
            remaining = *ruff;
            log_lazily(log_, core::LogLevel::Debug, [&] {
                return "Player " + std::to_string(bot_.player_id) +
                       " can beat flush lead with trump cards: " + rules::cards_repr(remaining);
            });
        } else {
            Cards high_value_cards;
            Cards point_cards;
            Cards ordinary;
            for (Card card : candidate) {
                if (is_high_value(card, trump_)) high_value_cards.push_back(card);
                if (is_point_card(card)) point_cards.push_back(card);
                if (!is_high_value(card, trump_) && !is_point_card(card)) ordinary.push_back(card);
            }
            remaining = joined(joined(high_value_cards, point_cards), strongest_first(trump_, ordinary));
            log_lazily(log_, core::LogLevel::Debug, [&] {
                return "Player " + std::to_string(bot_.player_id) +
                       " cannot beat flush lead, giving low-value cards first: " + rules::cards_repr(remaining);
            });
        }
        return last_cards(remaining, static_cast<std::size_t>(a_.required_count));
    }

    // The trumps to ruff with, weakest fillers in front, or nothing when the bot cannot
    // answer the lead's tractors or pairs with trump ones. A flush of singles is never ruffed.
    std::optional<Cards> ruff_with_trumps(const Cards& candidate) const {
        // The bot is void in the lead's suit here, so against a trump lead it has no trumps to
        // ruff with.
        if (a_.lead_suit == rules::EffectiveSuit::Trump) return std::nullopt;
        Cards trump_cards;
        for (Card card : candidate) {
            if (trump_.is_trump(card)) trump_cards.push_back(card);
        }
        // A ruff consists of trumps alone, so there must be enough for the whole answer.
        if (count_of(trump_cards) < a_.required_count) return std::nullopt;
        Structure trumps = structure_of(trump_cards, trump_);
        Cards trump_candidate;
        if (!lead_.tractors.empty()) {
            Tractors trump_tractors = trumps.tractors;
            // Shorter tractors come first, and among equal lengths the one whose front card is
            // worth more. Two-pair tractors with fronts of 30 and 40 and one of three pairs are
            // offered as 40, 30, then the longer one.
            std::stable_sort(trump_tractors.begin(), trump_tractors.end(), [&](const Cards& x, const Cards& y) {
                auto key = [&](const Cards& t) { return std::pair(t.size(), -trump_.value(t.front())); };
                return key(x) < key(y);
            });
            if (trump_tractors.empty()) return std::nullopt;
            // Follows the sort because its key reads each tractor's front card, which this step
            // may change.
            for (Cards& tractor : trump_tractors) tractor = strongest_first(trump_, tractor);
            Tractors matched = tractor_follow_response(lead_.tractors, trump_tractors);
            // Tractors alone are not enough: if the lead has a two-pair tractor and a further
            // pair, trumps with only two pairs cannot ruff it.
            if (matched.empty() || trumps.pairs.size() < lead_.pairs.size()) return std::nullopt;
            trump_candidate = flattened(matched);
            int pairs_needed_count = count_of(lead_.pairs) - total_pairs(matched);
            if (pairs_needed_count > 0) {
                Cards pairs_needed = strongest_first(trump_, cards_not_in(trumps.pairs, trump_candidate));
                trump_candidate = fill_front(pairs_needed, pairs_needed_count, trump_candidate);
            }
        } else if (!lead_.pairs.empty()) {
            if (trumps.pairs.size() < lead_.pairs.size()) return std::nullopt;
            trump_candidate = last_cards(trumps.pairs, lead_.pairs.size());
        } else {
            return std::nullopt;
        }
        // Pairs become cards here, and the gap is then filled with the weakest trumps outside
        // them. A five-card lead with two pairs needs one such trump.
        Cards remaining = doubled(trump_candidate);
        int singles_needed_count = a_.required_count - count_of(remaining);
        if (singles_needed_count > 0) {
            Cards singles_needed = strongest_first(trump_, cards_not_in(trump_cards, remaining));
            remaining = fill_front(singles_needed, singles_needed_count, remaining);
        }
        return remaining;
    }

    // Fills a short candidate with the weakest cards left in the hand. If the size is still wrong,
    // because the hand ran out or the candidate was too long, it logs an error and keeps the end
    // of the list, where the cards meant to be played stand.
    Cards final_check(Cards candidate) const {
        int shortfall = a_.required_count - count_of(candidate);
        if (shortfall > 0) {
            Cards cards_needed = strongest_first(trump_, cards_not_in(bot_.hand, candidate));
            candidate = fill_front(cards_needed, shortfall, candidate);
        }
        if (count_of(candidate) != a_.required_count) {
            log_lazily(log_, core::LogLevel::Error, [&] {
                return "Candidate cards length mismatch: expected " + std::to_string(a_.required_count) +
                       ", got " + std::to_string(candidate.size());
            });
            return last_cards(candidate, static_cast<std::size_t>(a_.required_count));
        }
        return candidate;
    }

    const BotView& bot_;
    const rules::TrumpRules& trump_;
    const TrickAnalysis& a_;
    core::LogSink& log_;
    // Must stay declared after `trump_`: members are initialised in declaration order, and the
    // initialiser of `lead_` reads `trump_`.
    Structure lead_;
};

}  // namespace

Cards answer_flush_lead(const BotView& bot, const TrickAnalysis& analysis, core::LogSink& log) {
    return FlushAnswer(bot, analysis, log).run();
}

}  // namespace quorv::bots
