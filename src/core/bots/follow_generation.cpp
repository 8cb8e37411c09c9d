#include "core/bots/follow_generation.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <unordered_set>

#include "core/bots/card_tally.hpp"
#include "core/bots/evaluator.hpp"
#include "core/rules/pairs.hpp"
#include "core/rules/pattern.hpp"

namespace quorv::bots {

using rules::Card;
using rules::Cards;

namespace {

// Identifies a play up to the order of its cards: its card codes in ascending order.
std::string multiset_key(std::span<const Card> play) {
    std::string key;
    key.reserve(play.size());
    for (Card card : play) key.push_back(static_cast<char>(card.code()));
    std::sort(key.begin(), key.end());
    return key;
}

// Visits each distinct multiset of `required` pool cards once, in the order the multisets
// first appear among the combinations of pool positions in lexicographic order, and as that
// first combination. The first combination of a multiset takes the earliest copies of its
// cards, so the search only ever picks the next unpicked copy of a card: no combination is
// built twice and none needs to be looked up as seen.
class DistinctCombinations {
public:
    DistinctCombinations(std::span<const Card> pool, int required) : pool_(pool), required_(required) {
        std::array<int, rules::kCardKinds> copies_before{};
        copy_index_.reserve(pool.size());
        for (Card card : pool) copy_index_.push_back(copies_before[card.code()]++);
        play_.reserve(static_cast<std::size_t>(std::max(required, 0)));
    }

    template <typename Visit>
    void for_each(Visit&& visit) {
        if (required_ < 0 || required_ > static_cast<int>(pool_.size())) return;
        extend(0, visit);
    }

private:
    template <typename Visit>
    void extend(std::size_t from, Visit& visit) {
        if (static_cast<int>(play_.size()) == required_) {
            visit(std::span<const Card>(play_));
            return;
        }
        std::size_t still_needed = static_cast<std::size_t>(required_) - play_.size();
        for (std::size_t position = from; position + still_needed <= pool_.size(); ++position) {
            Card card = pool_[position];
            if (picked_[card.code()] != copy_index_[position]) continue;  // an earlier copy is unpicked
            ++picked_[card.code()];
            play_.push_back(card);
            extend(position + 1, visit);
            play_.pop_back();
            --picked_[card.code()];
        }
    }

    std::span<const Card> pool_;
    int required_;
    std::vector<int> copy_index_;  // per pool position: how many copies of its card come before it
    std::array<int, rules::kCardKinds> picked_{};
    Cards play_;
};

}  // namespace

std::uint64_t combination_count(std::uint64_t n, std::uint64_t k) {
    if (k > n) return 0;
    k = std::min(k, n - k);
    std::uint64_t result = 1;
    for (std::uint64_t i = 1; i <= k; ++i) {
        // result * (n - k + i) / i stays exact: result is C(n - k + i - 1, i - 1).
        std::uint64_t factor = n - k + i;
        if (result > std::numeric_limits<std::uint64_t>::max() / factor) return std::numeric_limits<std::uint64_t>::max();
        result = result * factor / i;
    }
    return result;
}

Cards cards_not_already_in(const BotView& bot, std::span<const Card> selected) {
    return remove_present_cards(bot.hand, selected);
}

namespace {

// The legality test of one follow, with what it needs of the hand and the pool worked out once.
class FollowLegality {
public:
    FollowLegality(const BotView& bot, const FollowContext& context, std::span<const Card> candidate_pool)
        : trump_(bot.trump), context_(context), hand_(bot.hand) {
        if (context.matched_suit == rules::FollowTag::Enough && !context.matched_pattern &&
            (context.lead_pattern == rules::Pattern::Tractor || context.lead_pattern == rules::Pattern::Pairs)) {
            auto available_pair_cards = static_cast<int>(rules::pairs_duplicated(candidate_pool, trump_).size());
            required_pair_cards_ = std::min(available_pair_cards, context.required_count);
        }
        if (context.matched_suit == rules::FollowTag::Shorter) {
            mandatory_ = CardTally(trump_.cards_in_suit(bot.hand, context.lead_suit));
        }
    }

    bool operator()(std::span<const Card> play) const {
        if (static_cast<int>(play.size()) != context_.required_count) return false;
        CardTally played(play);
        for (Card card : played.cards()) {
            if (played.count(card) > hand_.count(card)) return false;
        }
        if (context_.matched_suit == rules::FollowTag::Enough) {
            for (Card card : play) {
                if (trump_.effective_suit(card) != context_.lead_suit) return false;
            }
            if (context_.matched_pattern) return rules::detect_pattern(play, trump_) == context_.lead_pattern;
            if (required_pair_cards_ > 0) return pair_card_count(played) >= required_pair_cards_;
            return true;
        }
        if (context_.matched_suit == rules::FollowTag::Shorter) {
            for (Card card : mandatory_.cards()) {
                if (played.count(card) < mandatory_.count(card)) return false;
            }
        }
        return true;
    }

private:
    // The length of pairs_duplicated(play): two cards for each card played at least twice.
    static int pair_card_count(const CardTally& played) {
        int count = 0;
        for (Card card : played.cards()) count += played.count(card) >= 2 ? 2 : 0;
        return count;
    }

    const rules::TrumpRules& trump_;
    const FollowContext& context_;
    CardTally hand_;
    CardTally mandatory_;
    int required_pair_cards_ = 0;
};

}  // namespace

bool is_generated_follow_play_legal(const BotView& bot, std::span<const Card> play, const FollowContext& context,
                                    std::span<const Card> candidate_pool) {
    return FollowLegality(bot, context, candidate_pool)(play);
}

std::vector<Cards> bounded_candidate_subsets(const BotView& bot, std::span<const Card> pool, int required) {
    const rules::TrumpRules& trump = bot.trump;
    Cards ascending(pool.begin(), pool.end());
    trump.sort_by_value_ascending(ascending);
    Cards descending(ascending.rbegin(), ascending.rend());

    Cards point_cards;
    Cards non_points;
    for (Card card : ascending) {
        bool is_point = card.rank() == rules::Rank::King || card.rank() == rules::Rank::Ten;
        (is_point ? point_cards : non_points).push_back(card);
    }
    Cards trumps;
    for (Card card : ascending) {
        if (trump.is_trump(card)) trumps.push_back(card);
    }
    Cards non_trumps = cards_not_in(ascending, trumps);
    Cards pair_cards = rules::pairs_duplicated(pool, trump);

    const std::array<Cards, 7> ordered_sources = {
        ascending,
        descending,
        joined(non_points, point_cards),
        joined(point_cards, non_points),
        joined(non_trumps, trumps),
        joined(trumps, non_trumps),
        joined(pair_cards, cards_not_in(ascending, pair_cards)),
    };
    std::vector<Cards> produced;
    auto size = static_cast<std::size_t>(required);
    for (const Cards& source : ordered_sources) {
        if (source.size() < size) continue;
        produced.emplace_back(source.begin(), source.begin() + required);
        produced.emplace_back(source.end() - required, source.end());
    }
    for (std::size_t start = 0; start + size <= ascending.size(); ++start) {
        produced.emplace_back(ascending.begin() + static_cast<std::ptrdiff_t>(start),
                              ascending.begin() + static_cast<std::ptrdiff_t>(start + size));
    }
    return produced;
}

std::vector<Cards> generate_legal_follow_plays(const BotView& bot, std::span<const Card> candidate_pool,
                                               const FollowContext& context, std::uint64_t max_combinations) {
    int required = context.required_count;
    Cards pool(candidate_pool.begin(), candidate_pool.end());
    if (static_cast<int>(pool.size()) < required) {
        Cards rest = cards_not_already_in(bot, pool);
        pool.insert(pool.end(), rest.begin(), rest.end());
    }
    std::vector<Cards> legal;
    if (required < 0 || static_cast<int>(pool.size()) < required) return legal;
    FollowLegality is_legal(bot, context, pool);
    std::uint64_t total = combination_count(pool.size(), static_cast<std::uint64_t>(required));
    if (total <= max_combinations) {
        DistinctCombinations(pool, required).for_each([&](std::span<const Card> play) {
            if (is_legal(play)) legal.emplace_back(play.begin(), play.end());
        });
        return legal;
    }
    std::unordered_set<std::string> seen;
    for (const Cards& play : bounded_candidate_subsets(bot, pool, required)) {
        if (seen.insert(multiset_key(play)).second && is_legal(play)) legal.push_back(play);
    }
    return legal;
}

Cards fallback_follow_play(const BotView& bot, const FollowContext& context, std::span<const Card> candidate,
                           core::LogSink& log) {
    if (log.enabled(core::LogLevel::Error)) {
        log.write(core::LogLevel::Error, "No generated legal follow plays for player " + std::to_string(bot.player_id) +
                                             "; falling back to the old candidate trimming behavior.");
    }
    return last_cards(candidate, static_cast<std::size_t>(std::max(context.required_count, 0)));
}

FollowChoice choose_follow_play(const BotView& bot, const FollowContext& context, std::span<const Card> candidate,
                                core::LogSink& log) {
    std::vector<Cards> legal_plays = generate_legal_follow_plays(bot, candidate, context);
    if (legal_plays.empty()) return {fallback_follow_play(bot, context, candidate, log), false};
    return {legal_plays[StrategicEvaluator(bot).choose(legal_plays, context, log)], true};
}

}  // namespace quorv::bots
