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
// Some rules bind each card as it joins a play (admits); the rest only the whole play (completes).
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
            for (Card card : mandatory_.cards()) mandatory_total_ += mandatory_.count(card);
        }
    }

    // Whether a play may hold `copies` copies of `card`: the hand holds that many, and a follow
    // in the lead's suit takes only cards of that suit. Once false, more copies stay false.
    [[nodiscard]] bool admits(Card card, int copies) const {
        if (copies > hand_.count(card)) return false;
        return context_.matched_suit != rules::FollowTag::Enough || trump_.effective_suit(card) == context_.lead_suit;
    }

    // The rules of a whole play whose every card is admitted: `count(card)` is how often the play
    // holds a card, `pair_cards` two for each card it holds at least twice.
    template <typename Count>
    [[nodiscard]] bool completes(std::span<const Card> play, Count&& count, int pair_cards) const {
        if (context_.matched_suit == rules::FollowTag::Enough) {
            if (context_.matched_pattern) return rules::detect_pattern(play, trump_) == context_.lead_pattern;
            if (required_pair_cards_ > 0) return pair_cards >= required_pair_cards_;
            return true;
        }
        for (Card card : mandatory_.cards()) {
            if (count(card) < mandatory_.count(card)) return false;
        }
        return true;
    }

    bool operator()(std::span<const Card> play) const {
        if (static_cast<int>(play.size()) != context_.required_count) return false;
        CardTally played(play);
        int pair_cards = 0;
        for (Card card : played.cards()) {
            if (!admits(card, played.count(card))) return false;
            pair_cards += played.count(card) >= 2 ? 2 : 0;
        }
        return completes(play, [&](Card card) { return played.count(card); }, pair_cards);
    }

    // A shorter follow must play every card of the lead's suit in the hand: how many copies of
    // `card`, and of all of them.
    [[nodiscard]] int mandatory(Card card) const { return mandatory_.count(card); }
    [[nodiscard]] int mandatory_total() const { return mandatory_total_; }

private:
    const rules::TrumpRules& trump_;
    const FollowContext& context_;
    CardTally hand_;
    CardTally mandatory_;
    int mandatory_total_ = 0;
    int required_pair_cards_ = 0;
};

// Adds each distinct multiset of `required` pool cards that is a legal follow, once, in the
// order the multisets first appear among the combinations of pool positions in lexicographic
// order, and as that first combination. The first combination of a multiset takes the earliest
// copies of its cards, so the search only ever picks the next unpicked copy of a card: no
// combination is built twice and none needs to be looked up as seen. A card the legality test
// refuses as it joins ends its branch, and so does a shorter follow left without room for the
// lead-suit cards it must still play: every play below would be refused.
class LegalFollowSearch {
public:
    LegalFollowSearch(std::span<const Card> pool, int required, const FollowLegality& legality, PlayList& legal)
        : pool_(pool), required_(static_cast<std::size_t>(required)), legality_(legality), legal_(legal),
          missing_mandatory_(legality.mandatory_total()) {
        std::array<int, rules::kCardKinds> copies_before{};
        copy_index_.reserve(pool.size());
        for (Card card : pool) copy_index_.push_back(copies_before[card.code()]++);
        play_.reserve(required_);
    }

    void run() {
        if (required_ <= pool_.size()) extend(0);
    }

private:
    void extend(std::size_t from) {
        std::size_t still_needed = required_ - play_.size();
        if (missing_mandatory_ > static_cast<int>(still_needed)) return;
        if (still_needed == 0) {
            if (legality_.completes(play_, [&](Card card) { return picked_[card.code()]; }, pair_cards_)) legal_.add(play_);
            return;
        }
        for (std::size_t position = from; position + still_needed <= pool_.size(); ++position) {
            Card card = pool_[position];
            int& picked = picked_[card.code()];
            if (picked != copy_index_[position]) continue;  // an earlier copy is unpicked
            if (!legality_.admits(card, picked + 1)) continue;
            bool fills_mandatory = picked < legality_.mandatory(card);
            ++picked;
            pair_cards_ += picked == 2 ? 2 : 0;
            missing_mandatory_ -= fills_mandatory ? 1 : 0;
            play_.push_back(card);
            extend(position + 1);
            play_.pop_back();
            missing_mandatory_ += fills_mandatory ? 1 : 0;
            pair_cards_ -= picked == 2 ? 2 : 0;
            --picked;
        }
    }

    std::span<const Card> pool_;
    std::size_t required_;
    const FollowLegality& legality_;
    PlayList& legal_;
    std::vector<int> copy_index_;  // per pool position: how many copies of its card come before it
    std::array<int, rules::kCardKinds> picked_{};
    int pair_cards_ = 0;
    int missing_mandatory_;
    Cards play_;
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

PlayList generate_legal_follow_plays(const BotView& bot, std::span<const Card> candidate_pool,
                                     const FollowContext& context, std::uint64_t max_combinations) {
    int required = context.required_count;
    Cards pool(candidate_pool.begin(), candidate_pool.end());
    if (static_cast<int>(pool.size()) < required) {
        Cards rest = cards_not_already_in(bot, pool);
        pool.insert(pool.end(), rest.begin(), rest.end());
    }
    PlayList legal;
    if (required < 0 || static_cast<int>(pool.size()) < required) return legal;
    FollowLegality is_legal(bot, context, pool);
    std::uint64_t total = combination_count(pool.size(), static_cast<std::uint64_t>(required));
    if (total <= max_combinations) {
        // Room for the usual few plays at once; a long list grows as it must.
        legal.reserve(std::min<std::uint64_t>(total, 64), static_cast<std::size_t>(required));
        LegalFollowSearch(pool, required, is_legal, legal).run();
        return legal;
    }
    std::unordered_set<std::string> seen;
    for (const Cards& play : bounded_candidate_subsets(bot, pool, required)) {
        if (seen.insert(multiset_key(play)).second && is_legal(play)) legal.add(play);
    }
    // The orderings can miss every legal play: a shorter follow must hold every lead-suit card
    // of the hand, and these lie far apart in each ordering. The search then goes through the
    // whole pool; it only walks the plays that can still hold them.
    if (legal.empty()) LegalFollowSearch(pool, required, is_legal, legal).run();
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
    PlayList legal_plays = generate_legal_follow_plays(bot, candidate, context);
    if (legal_plays.empty()) return {fallback_follow_play(bot, context, candidate, log), false};
    std::span<const Card> chosen = legal_plays[StrategicEvaluator(bot).choose(legal_plays, context, log)];
    return {Cards(chosen.begin(), chosen.end()), true};
}

}  // namespace quorv::bots
