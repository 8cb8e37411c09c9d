#pragma once
// The bot's search for a tractor or a pair to lead, and the orderings its play relies on.
#include <optional>
#include <span>

#include "core/bots/bot_view.hpp"
#include "core/rules/pattern.hpp"

namespace quorv::bots {

// The first combination of 6, then 4, then 2 candidates (positions in lexicographic order,
// candidates' order kept) that forms `pattern` within one effective suit and passes the
// joker rules, or nothing. `pattern` is Tractor or Pairs.
std::optional<rules::Cards> try_play_pattern(const BotView& bot, std::span<const rules::Card> candidates,
                                             rules::Pattern pattern);

// Stable copies ordered strongest first and weakest first.
rules::Cards strongest_first(const rules::TrumpRules& trump, std::span<const rules::Card> cards);
rules::Cards weakest_first(const rules::TrumpRules& trump, std::span<const rules::Card> cards);

}  // namespace quorv::bots
