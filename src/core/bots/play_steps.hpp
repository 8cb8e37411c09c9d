#pragma once
// The steps of a bot's turn, shared by its files: the lead, and the answer to a flush lead.
#include "core/bots/bot_view.hpp"
#include "core/bots/follow_context.hpp"
#include "core/bots/trick.hpp"
#include "core/log/log_sink.hpp"
#include "core/rules/pattern.hpp"

namespace quorv::bots {

// What the turn works out about a trick under way.
struct TrickAnalysis {
    long lead_player = 0;
    rules::Cards lead_cards;
    rules::Pattern lead_pattern{};
    rules::EffectiveSuit lead_suit{};
    int required_count = 0;
    bool is_last_player = false;
    bool has_strong_lead = false;
    long current_trick_winner = 0;
    int current_trick_score = 0;
    bool must_beat = false;
    bool not_to_beat = false;
};

// The trick analysis every follow starts with; writes its debug line.
TrickAnalysis analyse_trick(const BotView& bot, const Trick& trick, core::LogSink& log);

// The follow context of an ordinary (not flush) lead, from the analysis and the hand's match;
// it views `trick`.
FollowContext ordinary_follow_context(const BotView& bot, const Trick& trick, const TrickAnalysis& analysis,
                                      const rules::FollowMatch& match);

rules::Cards choose_lead(const BotView& bot, core::LogSink& log);

rules::Cards answer_flush_lead(const BotView& bot, const TrickAnalysis& analysis, core::LogSink& log);

// Writes `text()` at `level` when someone reads that level.
template <typename Text>
void log_lazily(core::LogSink& log, core::LogLevel level, Text&& text) {
    if (log.enabled(level)) log.write(level, text());
}

}  // namespace quorv::bots
