#pragma once
// A bot's complete legal follows of a lead that is not a flush, and the choice among them.
#include <cstdint>
#include <span>
#include <vector>

#include "core/bots/bot_view.hpp"
#include "core/bots/follow_context.hpp"
#include "core/bots/play_list.hpp"
#include "core/log/log_sink.hpp"

namespace quorv::bots {

inline constexpr std::uint64_t kMaxFollowCombinations = 25000;

struct FollowChoice {
    rules::Cards play;
    bool used_evaluator = false;  // false for the fallback
};

// The play the bot makes: the evaluator's choice among the legal follows drawn from
// `candidate`, or, when none is legal, the last cards of `candidate` (with an error line).
FollowChoice choose_follow_play(const BotView& bot, const FollowContext& context,
                                std::span<const rules::Card> candidate, core::LogSink& log);

// The fallback when no legal follow is found: an error line and the last cards of `candidate`.
rules::Cards fallback_follow_play(const BotView& bot, const FollowContext& context,
                                  std::span<const rules::Card> candidate, core::LogSink& log);

// The distinct legal follows drawn from the pool (completed from the hand when short), in
// the order their multisets first appear: every combination when there are at most
// `max_combinations`, else the bounded subsets, or every combination when none of those is
// legal. Empty only when the pool holds no legal follow.
PlayList generate_legal_follow_plays(const BotView& bot, std::span<const rules::Card> candidate_pool,
                                     const FollowContext& context,
                                     std::uint64_t max_combinations = kMaxFollowCombinations);

bool is_generated_follow_play_legal(const BotView& bot, std::span<const rules::Card> play,
                                    const FollowContext& context, std::span<const rules::Card> candidate_pool);

// Slices of a few orderings of the pool, repeats included.
std::vector<rules::Cards> bounded_candidate_subsets(const BotView& bot, std::span<const rules::Card> pool,
                                                    int required);

// The bot's hand without one copy of each card of `selected` (where one is left).
rules::Cards cards_not_already_in(const BotView& bot, std::span<const rules::Card> selected);

// C(n, k), saturating at UINT64_MAX.
std::uint64_t combination_count(std::uint64_t n, std::uint64_t k);

}  // namespace quorv::bots
