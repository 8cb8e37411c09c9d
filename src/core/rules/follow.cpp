/*
 * Builds the list of cards that a follower can answer a lead from, with a tag telling which case
 * produced it. find_matching_pattern reads the lead's pattern and suit, splits the hand, and picks
 * the case by whether the lead is trump and how many cards of the suit, or trumps, the hand holds.
 * With enough cards it tests choices through matching_combinations and one shared ExactMatcher;
 * with too few it lists cards without matching. Combinations are joined flat, so the lead's length
 * is needed to cut them apart again.
 */
#include "core/rules/follow.hpp"

#include <algorithm>
#include <string>

#include "core/rules/pair_search.hpp"

namespace quorv::rules {

namespace {

// trumps and non_trumps divide the hand between them; same_suit comes from a separate test, so its
// cards also appear in one of those two.
struct HandSplit {
    Cards same_suit;
    Cards trumps;
    Cards non_trumps;
};

HandSplit split_hand(std::span<const Card> hand, EffectiveSuit lead_suit, const TrumpRules& rules) {
    HandSplit split;
    split.same_suit.reserve(hand.size());
    split.trumps.reserve(hand.size());
    split.non_trumps.reserve(hand.size());
    for (Card card : hand) {
        if (rules.effective_suit(card) == lead_suit) split.same_suit.push_back(card);
        (rules.is_trump(card) ? split.trumps : split.non_trumps).push_back(card);
    }
    return split;
}

// Removes all copies of an unwanted card, so a pairs list with one copy of each is enough to take
// out whole pairs.
void remove_all_of(Cards& cards, std::span<const Card> unwanted) {
    std::erase_if(cards, [unwanted](Card card) { return contains(unwanted, card); });
}

// A trump lead that the follower cannot answer with trumps alone: its plain cards, keeping
// back its tractors and pairs where it has enough other cards, then its trumps.
FollowMatch fill_short_trump_follow(const HandSplit& split, std::size_t required, const TrumpRules& rules) {
    // The caller comes here only with fewer trumps than required, so the unsigned subtraction
    // cannot wrap and needed is at least 1.
    const std::size_t needed = required - split.trumps.size();
    Cards remaining = split.non_trumps;
    const PairStructure structure = find_pairs_tractors(remaining, rules);
    for (Tractor tractor : structure.tractors()) {
        // The size is tested again for each tractor, as earlier removals shrink the list. With
        // needed 3 and a two-pair tractor, more than 7 cards must remain before the tractor is
        // kept back.
        if (remaining.size() > needed + 2u * tractor.length) remove_all_of(remaining, structure.cards_of(tractor));
    }
    // structure was computed before the removals and still lists pairs of tractors already taken
    // out; erasing those again changes nothing.
    if (remaining.size() > needed + 5) remove_all_of(remaining, structure.pairs());
    FollowMatch result;
    result.candidates = std::move(remaining);
    result.candidates.insert(result.candidates.end(), split.trumps.begin(), split.trumps.end());
    // Without trumps the result keeps its defaults: tag None and count 0.
    if (!split.trumps.empty()) {
        result.tag = FollowTag::Shorter;
        result.count = static_cast<int>(split.trumps.size());
    }
    return result;
}

// Combinations of `pool` tagged `tag`; without one, `fallback` is the candidate list.
FollowMatch combinations_or(FollowTag tag, std::span<const Card> pool, std::size_t required,
                            const ExactMatcher& matcher, std::span<const Card> fallback) {
    FollowMatch result;
    result.tag = tag;
    result.candidates = matching_combinations(pool, required, matcher);
    // required is at least 1 here, so a single match already makes the list non-empty and
    // emptiness means no match.
    result.matched = !result.candidates.empty();
    if (!result.matched) result.candidates.assign(fallback.begin(), fallback.end());
    return result;
}

}  // namespace

// Choices are made by position, not by distinct card, so equal cards give repeated combinations:
// three copies of a card and a count of 2 can yield the same pair three times.
Cards matching_combinations(std::span<const Card> pool, std::size_t count, const ExactMatcher& matcher) {
    Cards joined;
    const std::size_t n = pool.size();
    if (count == 0 || count > n) return joined;
    // Only combinations that may form a pair or a tractor can match such a lead. (A card
    // without a value would make the test of some combinations throw: those are all tested.)
    std::optional<Pattern> lead = matcher.lead_pattern();
    const TrumpRules& rules = matcher.rules();
    if ((lead == Pattern::Pairs || lead == Pattern::Tractor) && PairSearch::covers(count) &&
        std::all_of(pool.begin(), pool.end(), [&](Card card) { return rules.has_value(card); })) {
        // A combination of count cards cannot hold more than count copies, so this max_copies sets
        // no limit. The search only narrows the choices, so the matcher still decides, and
        // returning false keeps the walk going to the end.
        PairSearch(pool, count, *lead, static_cast<int>(count), rules).run([&](std::span<const Card> choice) {
            if (matcher.matches(choice)) joined.insert(joined.end(), choice.begin(), choice.end());
            return false;
        });
        return joined;
    }
    // positions stays strictly ascending, which keeps pool order and visits no set of positions
    // twice.
    std::vector<std::size_t> positions(count);
    Cards choice(count);
    for (std::size_t i = 0; i < count; ++i) positions[i] = i;
    while (true) {
        for (std::size_t i = 0; i < count; ++i) choice[i] = pool[positions[i]];
        if (matcher.matches(choice)) joined.insert(joined.end(), choice.begin(), choice.end());
        // Advance to the next choice in lexicographic order of positions.
        std::size_t i = count;
        while (i > 0 && positions[i - 1] == n - count + (i - 1)) --i;
        // Every position has reached its last possible place, so the choice just tested was the
        // final one.
        if (i == 0) break;
        // Moves the rightmost position that still has room and packs the later ones behind it.
        // With n 4 and count 2, positions 0,3 become 1,2, since 3 is already the last place for
        // the second one.
        ++positions[i - 1];
        for (std::size_t j = i; j < count; ++j) positions[j] = positions[j - 1] + 1;
    }
    return joined;
}

FollowMatch find_matching_pattern(std::span<const Card> hand, std::span<const Card> lead, const TrumpRules& rules,
                                  core::LogSink& log) {
    if (lead.empty()) throw RuleError("an empty lead has no suit to follow");
    const Pattern lead_pattern = detect_pattern(lead, rules);
    const std::size_t required = lead.size();
    const EffectiveSuit lead_suit = rules.effective_suit(lead.front());
    if (log.enabled(core::LogLevel::Debug)) {
        std::string line = "Lead cards: " + cards_repr(lead) + ", Pattern: ";
        line += pattern_name(lead_pattern);
        line += ", lead suit: ";
        line += effective_suit_text(lead_suit);
        log.write(core::LogLevel::Debug, line);
    }
    const HandSplit split = split_hand(hand, lead_suit, rules);
    const ExactMatcher matcher(lead_pattern, lead, rules);

    if (lead_suit == EffectiveSuit::Trump) {
        // Too few trumps for a full answer, so no combination is tried and plain cards fill the
        // gap.
        if (split.trumps.size() < required) return fill_short_trump_follow(split, required, rules);
        return combinations_or(FollowTag::Enough, split.trumps, required, matcher, split.trumps);
    }
    if (split.same_suit.empty()) {
        // Void in the suit and too short of trumps to answer with trumps alone: the whole hand is
        // open.
        if (split.trumps.size() < required) return FollowMatch{FollowTag::None, false, 0, Cards(hand.begin(), hand.end())};
        FollowMatch result = combinations_or(FollowTag::None, split.trumps, required, matcher, hand);
        // Only a match needs the plain cards added, because the fallback is the whole hand and
        // holds them already.
        if (result.matched) {
            result.candidates.insert(result.candidates.end(), split.non_trumps.begin(), split.non_trumps.end());
        }
        return result;
    }
    if (split.same_suit.size() < required) {
        // Every card of the suit goes at the end of the list, so the last `count` candidates are
        // the suited ones.
        FollowMatch result{FollowTag::Shorter, false, static_cast<int>(split.same_suit.size()), {}};
        for (Card card : hand) {
            if (rules.effective_suit(card) != lead_suit) result.candidates.push_back(card);
        }
        result.candidates.insert(result.candidates.end(), split.same_suit.begin(), split.same_suit.end());
        return result;
    }
    return combinations_or(FollowTag::Enough, split.same_suit, required, matcher, split.same_suit);
}

}  // namespace quorv::rules
