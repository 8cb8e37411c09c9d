#pragma once
// A bot's turn: the cards it plays to the trick so far (empty: it leads). The chosen cards
// stay in the hand; the caller takes them out.
#include "core/bots/bot_view.hpp"
#include "core/bots/trick.hpp"
#include "core/log/log_sink.hpp"

namespace quorv::bots {

struct TurnChoice {
    rules::Cards cards;
    bool used_evaluator = false;  // the evaluator ranked legal follows
};

TurnChoice play_turn(const BotView& bot, const Trick& trick, core::LogSink& log);

// Whether a partner's lead counts as strong: a tractor, a high pair, a top single.
bool lead_strong_cards(const BotView& bot, std::span<const rules::Card> cards);

}  // namespace quorv::bots
