/*
 * Rates every legal follow as a sum of bonuses and costs and returns the index of the best one.
 * `choose` scores the whole list through one shared `FollowWork`, logs a ranking at debug level,
 * and parts equal scores with a key built from card values and suits. The main `score` first
 * settles what winning or losing the trick is worth, then deducts for the cards spent, and finally
 * weighs what the play does to the rest of the hand. A weight matters only relative to the others,
 * since scores serve to rank plays of one situation.
 */
#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "core/bots/card_tally.hpp"
#include "core/bots/evaluator.hpp"
#include "core/bots/trick.hpp"

namespace quorv::bots {

using rules::Card;
using rules::Cards;
using rules::Rank;

namespace {

// `index` is the position in the legal plays, stored because sorting moves the entry away from it.
struct RankedPlay {
    double score;
    StablePlayKey key;
    std::size_t index;
};

}  // namespace

std::size_t StrategicEvaluator::choose(const PlayList& legal_plays, const FollowContext& context,
                                       core::LogSink& log) const {
    // The search below starts with play 0 as the best, so at least one play must exist.
    if (legal_plays.empty()) throw std::invalid_argument("StrategicEvaluator received no legal plays");
    // Shared by all plays of this choice; each call to `score` overwrites its count and filler
    // buffers.
    FollowWork work(bot_, context);
    std::vector<double> scores;
    scores.reserve(legal_plays.size());
    for (std::size_t i = 0; i < legal_plays.size(); ++i) scores.push_back(score(legal_plays[i], context, work));
    if (log.enabled(core::LogLevel::Debug)) log_ranked_plays(legal_plays, scores, log);
    // The first of the plays that rank highest by (score, key); a key is needed only to
    // part equal scores.
    std::size_t best = 0;
    std::optional<StablePlayKey> best_key;
    for (std::size_t i = 1; i < legal_plays.size(); ++i) {
        if (scores[i] < scores[best]) continue;
        if (scores[i] > scores[best]) {
            best = i;
            best_key.reset();
            continue;
        }
        // Built on the first tie and kept for later ones; a higher score resets it, as it would
        // describe the old best. With scores 40, 52, 52 only plays 1 and 2 get a key.
        if (!best_key) best_key = stable_play_key(legal_plays[best]);
        StablePlayKey key = stable_play_key(legal_plays[i]);
        if (key > *best_key) {
            best = i;
            best_key = std::move(key);
        }
    }
    return best;
}

// Needs a key for every play, which `choose` avoids, and so is called only when debug logging is
// on.
void StrategicEvaluator::log_ranked_plays(const PlayList& legal_plays, std::span<const double> scores,
                                          core::LogSink& log) const {
    std::vector<RankedPlay> ranked;
    ranked.reserve(legal_plays.size());
    for (std::size_t i = 0; i < legal_plays.size(); ++i) ranked.push_back({scores[i], stable_play_key(legal_plays[i]), i});
    // Descending by (score, key); equal keys keep their order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const RankedPlay& a, const RankedPlay& b) {
        if (a.score != b.score) return a.score > b.score;
        return a.key > b.key;
    });
    std::string entries = "[";
    std::size_t shown = std::min<std::size_t>(ranked.size(), 10);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0) entries += ", ";
        entries += "{'play': " + rules::cards_repr(legal_plays[ranked[i].index]) + ", 'score': " +
                   rounded_score_text(ranked[i].score) + "}";
    }
    entries += "]";
    log.write(core::LogLevel::Debug, "Player " + std::to_string(bot_.player_id) + " strategic choices: " + entries);
}

// Sets up a `FollowWork` for this one play; to score several plays in the same situation, share
// one through the overload below.
double StrategicEvaluator::score(std::span<const Card> play, const FollowContext& context) const {
    FollowWork work(bot_, context);
    return score(play, context, work);
}

double StrategicEvaluator::score(std::span<const Card> play, const FollowContext& context, FollowWork& work) const {
    const rules::TrumpRules& trump = bot_.trump;
    bool wins_now = work.wins(play);
    bool partner_winning = bot_.is_partner(context.current_winner);
    int played_points = card_points(play);
    int resulting_trick_points = context.current_trick_score + played_points;
    bool rescue = wins_now && should_rescue_partner_ten_on_low_trump(play, context);

    double score = 0.0;
    // Exactly one branch of this chain applies. Under `must_beat` a winning and a losing play
    // stand 2000 apart before the smaller terms below.
    if (context.must_beat) {
        score += wins_now ? 1000.0 : -1000.0;
    } else if (rescue) {
        score += 320.0;
    } else if (partner_winning) {
        bool trump_low_side_suit = wins_now && should_trump_partner_low_side_suit(play, context);
        bool take_over_low_trump = wins_now && should_take_over_low_partner_trump(play, context);
        if (trump_low_side_suit) {
            score += 220.0;
        } else if (take_over_low_trump) {
            score += 180.0;
        } else {
            // Beating a partner who already holds the trick comes out 150 worse than staying
            // under. With a strong partner each point played adds 4 either way, so ten points
            // bring 40.
            score += wins_now ? -65.0 : 85.0;
            if (context.partner_is_strong) score += played_points * 4.0;
        }
    } else if (wins_now) {
        score += 35.0;
        score += resulting_trick_points * 2.5;
        if (context.is_last_player) score += 25.0;
    } else {
        score -= played_points * 4.0;
    }

    // Adds to the chain above. Without `must_beat` or a rescue, winning a trick worth 20 points
    // from an opponent gives 35 + 50 + 25 there and 40 here, 150 in all; losing 10 points costs 40
    // there and 20 here.
    if (context.is_last_player) {
        if (wins_now && !partner_winning) {
            score += resulting_trick_points * 2.0;
        } else if (!wins_now && !partner_winning) {
            score -= played_points * 2.0;
        }
    }
    // Compares the score before this play, so points the play itself brings do not lift a trick
    // over the limit of 10.
    if (wins_now && !context.must_beat && context.current_trick_score < 10 && !context.has_strong_lead) {
        score -= 18.0;
    }
    score -= raw_card_cost(play);

    int trump_count = 0;
    for (Card card : play) {
        if (trump.is_trump(card)) ++trump_count;
    }
    score -= trump_count * 10.0;
    // Comes on top of the 10 per trump. Only the first match counts: when aces are the trump rank,
    // an ace costs 28, not 10.
    for (Card card : play) {
        Rank rank = card.rank();
        if (rank == Rank::RedJoker) {
            score -= 55.0;
        } else if (rank == Rank::BlackJoker) {
            score -= 42.0;
        } else if (trump.settings().rank && rank == *trump.settings().rank) {
            score -= 28.0;
        } else if (rank == Rank::Ace) {
            score -= 10.0;
        }
    }
    if (wins_now && !partner_winning) score -= winning_margin_penalty(play, context);
    // Must precede the structure score, which reads these counts. Throws when the play holds more
    // copies of a card than the hand.
    count_held_play(play, work.play_counts);
    score += structure_preservation_score(play, work.play_counts);

    // With `Shorter` the hand's lead-suit cards are taken out first, so only the filler is judged.
    // With `Enough` there is no filler term, and under any other tag the whole play is judged, but
    // only if it loses.
    if (context.matched_suit == rules::FollowTag::Shorter) {
        remove_cards_once(play, work.lead_suit_cards(), work.filler);
        work.filler_counts.assign(work.filler);
        score += junk_filler_preservation_score(work.filler_counts);
    } else if (context.matched_suit != rules::FollowTag::Enough && !wins_now) {
        score += junk_filler_preservation_score(work.play_counts);
    }
    score += held_hand_shape_score(play);
    return score;
}

bool StrategicEvaluator::wins_current_trick(std::span<const Card> play, const FollowContext& context) const {
    return FollowWork(bot_, context).wins(play);
}

double StrategicEvaluator::raw_card_cost(std::span<const Card> play) const {
    int total = 0;
    for (Card card : play) total += bot_.trump.value(card);
    return total * 0.12;
}

// Looks only at the strongest card of each side: 60 over 40 costs 7.0, and a margin of zero or
// less costs nothing. Both sides must hold a card, or `strongest` throws.
double StrategicEvaluator::winning_margin_penalty(std::span<const Card> play, const FollowContext& context) const {
    auto strongest = [&](std::span<const Card> cards) {
        if (cards.empty()) throw std::invalid_argument("max() arg is an empty sequence");
        int best = bot_.trump.value(cards.front());
        for (Card card : cards) best = std::max(best, bot_.trump.value(card));
        return best;
    };
    int margin = strongest(play) - strongest(context.current_winner_cards);
    return std::max(0, margin) * 0.35;
}

int StrategicEvaluator::card_points(std::span<const Card> cards) { return rules::points_of(cards); }

namespace {

int printed_suit_order(Card card) {
    switch (card.suit()) {
        case rules::Suit::Spades: return 0;   // U+2660
        case rules::Suit::Clubs: return 1;    // U+2663
        case rules::Suit::Hearts: return 2;   // U+2665
        case rules::Suit::Diamonds: return 3; // U+2666
        case rules::Suit::Joker: break;
    }
    return 4;
}

}  // namespace

// Sorting makes the key independent of the order of cards in the play. The weakest card is
// compared first, so values 5 and 9 rank above 4 and 12.
StablePlayKey StrategicEvaluator::stable_play_key(std::span<const Card> play) const {
    StablePlayKey key;
    key.reserve(play.size());
    for (Card card : play) key.emplace_back(bot_.trump.value(card), printed_suit_order(card));
    std::sort(key.begin(), key.end());
    return key;
}

// For example 84.996 becomes "85.00", is read back as 85, prints as "85" and ends as "85.0".
std::string rounded_score_text(double score) {
    char buffer[64];
    // Fixed two decimals rounds the exact binary value, as round(x, 2) does; the shortest
    // form of the rounded value is then what repr() shows.
    auto fixed = std::to_chars(buffer, buffer + sizeof buffer, score, std::chars_format::fixed, 2);
    double rounded = 0.0;
    std::from_chars(buffer, fixed.ptr, rounded);
    auto shortest = std::to_chars(buffer, buffer + sizeof buffer, rounded);
    std::string text(buffer, shortest.ptr);
    // A point or exponent already marks a float, and the `n` catches "inf" and "nan", which take
    // no ".0".
    if (text.find_first_of(".en") == std::string::npos) text += ".0";
    return text;
}

}  // namespace quorv::bots
