/*
 * Chooses the cards for one bot turn. play_turn sends an empty trick to choose_lead; otherwise
 * analyse_trick first condenses the trick and the hand into a TrickAnalysis. A flush lead then
 * goes to answer_flush_lead. Other leads are matched against the hand, turned into a FollowContext
 * and passed with the match's candidates to choose_follow_play. The bot's view and the trick are
 * read but not changed.
 */
#include "core/bots/bot_play.hpp"

#include <algorithm>

#include "core/bots/card_tally.hpp"
#include "core/bots/follow_generation.hpp"
#include "core/bots/log_text.hpp"
#include "core/bots/play_steps.hpp"
#include "core/rules/follow.hpp"
#include "core/rules/pairs.hpp"

namespace quorv::bots {

using rules::Card;
using rules::Cards;
using rules::Rank;

// Needs a trick with at least one entry, since the lead is read from its front; play_turn handles
// the empty trick before calling.
TrickAnalysis analyse_trick(const BotView& bot, const Trick& trick, core::LogSink& log) {
    const rules::TrumpRules& trump = bot.trump;
    TrickAnalysis a;
    a.lead_player = trick.front().player;
    a.lead_cards = trick.front().cards;
    a.lead_pattern = rules::detect_pattern(a.lead_cards, trump);
    a.lead_suit = trump.effective_suit(a.lead_cards.at(0));
    a.required_count = static_cast<int>(a.lead_cards.size());
    a.is_last_player = trick.size() == 3;
    a.current_trick_winner = trick_winner(trick, trump);
    a.current_trick_score = trick_points(trick);
    // True when the points now on the table would carry the attackers across 80: a score of 70
    // with 10 in the trick qualifies, 60 with 15 does not. Once the score is 80 or more it stays
    // false.
    a.must_beat = bot.in_attack_team && bot.total_attack_score < 80 &&
                  bot.total_attack_score + a.current_trick_score >= 80;
    log_lazily(log, core::LogLevel::Debug, [&] {
        return "Current trick winner: " + std::to_string(a.current_trick_winner) +
               ", lead player: " + std::to_string(a.lead_player) + ", partner_id: " + seats_text(bot.partner_id);
    });
    // With a single entry the winner is simply the leader, so that case is left to the next test,
    // which holds back only if the partner's lead contains an ace.
    if (bot.is_partner(a.current_trick_winner) && trick.size() > 1) a.not_to_beat = true;
    if (bot.is_partner(a.lead_player) && trick.size() == 1) {
        for (Card card : a.lead_cards) {
            if (card.rank() == Rank::Ace) a.not_to_beat = true;
        }
    }
    // Worked out just for the last player who is free to beat, because taking the trick means
    // leading the next one. Trumps are left out, and a tractor, a lone ace, or a pair of aces or
    // kings counts as strong; a lone king does not.
    if (a.is_last_player && !a.not_to_beat) {
        Cards non_trumps;
        non_trumps.reserve(bot.hand.size());
        for (Card card : bot.hand) {
            if (!trump.is_trump(card)) non_trumps.push_back(card);
        }
        rules::PairStructure structure = rules::find_pairs_tractors(non_trumps, trump);
        // Drops all copies of the paired cards, so what remains has no pair partner.
        Cards singles = cards_not_in(non_trumps, structure.pairs());
        bool strong = !structure.tractors().empty();
        for (Card card : singles) strong = strong || card.rank() == Rank::Ace;
        for (Card pair : structure.pairs()) strong = strong || pair.rank() == Rank::Ace || pair.rank() == Rank::King;
        a.has_strong_lead = strong;
    }
    return a;
}

namespace {

// For a shorter match the log shows how many cards matched, since the yes-or-no flag is not what
// the context uses in that case.
std::string matched_pattern_text(const rules::FollowMatch& match) {
    return match.tag == rules::FollowTag::Shorter ? std::to_string(match.count) : bool_text(match.matched);
}

std::string follow_tag_text(rules::FollowTag tag) {
    switch (tag) {
        case rules::FollowTag::Enough: return "enough";
        case rules::FollowTag::Shorter: return "shorter";
        case rules::FollowTag::None: break;
    }
    return "None";
}

FollowChoice follow_ordinary_lead(const BotView& bot, const Trick& trick, const TrickAnalysis& a, core::LogSink& log) {
    rules::FollowMatch match = rules::find_matching_pattern(bot.hand, a.lead_cards, bot.trump, log);
    log_lazily(log, core::LogLevel::Debug, [&] {
        return "Player " + std::to_string(bot.player_id) + " matched suit: " + follow_tag_text(match.tag) +
               ", pattern: " + matched_pattern_text(match) + ", candidate: " + rules::cards_repr(match.candidates);
    });
    FollowContext context = ordinary_follow_context(bot, trick, a, match);
    log_lazily(log, core::LogLevel::Debug, [&] {
        return "Player " + std::to_string(bot.player_id) + " partner_is_strong: " +
               bool_text(context.partner_is_strong) + ", current_winner: " + std::to_string(a.current_trick_winner);
    });
    return choose_follow_play(bot, context, match.candidates, log);
}

}  // namespace

FollowContext ordinary_follow_context(const BotView& bot, const Trick& trick, const TrickAnalysis& a,
                                      const rules::FollowMatch& match) {
    bool partner_is_lead = bot.is_partner(a.lead_player);
    bool strong_lead = partner_is_lead && lead_strong_cards(bot, a.lead_cards);
    // A view of the winning entry's cards, not a copy, so it must not outlive the trick.
    std::span<const Card> current_winner_cards;
    for (const TrickEntry& entry : trick) {
        if (entry.player == a.current_trick_winner) {
            current_winner_cards = entry.cards;
            break;
        }
    }
    bool partner_wins = bot.is_partner(a.current_trick_winner);
    // A winning partner is strong if their lead was strong or if nobody plays after this bot.
    // Failing both, the loop below still grants it when one of the winning cards is a joker, an
    // ace or of the trump rank.
    bool partner_is_strong = partner_wins && (strong_lead || a.is_last_player);
    if (partner_wins) {
        for (Card card : current_winner_cards) {
            Rank rank = card.rank();
            // The trump rank is optional, so it is tested for presence before it is read.
            bool high = rank == Rank::RedJoker || rank == Rank::BlackJoker || rank == Rank::Ace ||
                        (bot.trump.settings().rank && rank == *bot.trump.settings().rank);
            partner_is_strong = partner_is_strong || high;
        }
    }
    FollowContext context;
    context.trick = trick;
    context.lead_player = a.lead_player;
    context.lead_cards = trick.front().cards;  // what the analysis copied
    context.lead_pattern = a.lead_pattern;
    context.lead_suit = a.lead_suit;
    context.required_count = a.required_count;
    context.matched_suit = match.tag;
    // The flag has two sources: for a shorter match it means that at least one card was found,
    // otherwise it is the match's own result.
    context.matched_pattern = match.tag == rules::FollowTag::Shorter ? match.count != 0 : match.matched;
    context.current_winner = a.current_trick_winner;
    context.current_winner_cards = current_winner_cards;
    context.current_trick_score = a.current_trick_score;
    context.is_last_player = a.is_last_player;
    context.partner_is_strong = partner_is_strong;
    context.partner_is_lead = partner_is_lead;
    context.has_strong_lead = a.has_strong_lead;
    context.must_beat = a.must_beat;
    return context;
}

// Tractors pass outright and patterns not handled here fail. Pairs are judged by their weakest
// card, so a high pair cannot cover for a low one.
bool lead_strong_cards(const BotView& bot, std::span<const Card> cards) {
    rules::Pattern pattern = rules::detect_pattern(cards, bot.trump);
    if (pattern == rules::Pattern::Tractor) return true;
    if (pattern == rules::Pattern::Pairs) {
        int lowest = bot.trump.value(cards.front());
        for (Card card : cards) lowest = std::min(lowest, bot.trump.value(card));
        // Values above 100 have their own cutoff: a lowest value of 12 is strong, while 105 is not
        // because it falls short of 111.
        return lowest > 100 ? lowest >= 111 : lowest >= 11;
    }
    if (pattern == rules::Pattern::Single) {
        int value = bot.trump.value(cards.front());
        // Stricter than for pairs: 111 is enough for a pair but not for a single, and at or below
        // 100 only exactly 12 passes.
        return value >= 112 || value == 12;
    }
    return false;
}

// The order of the tests matters: analyse_trick cannot take an empty trick, and a flush must be
// caught before the ordinary matching. used_evaluator can be true only on that last path.
TurnChoice play_turn(const BotView& bot, const Trick& trick, core::LogSink& log) {
    if (trick.empty()) return {choose_lead(bot, log), false};
    TrickAnalysis analysis = analyse_trick(bot, trick, log);
    if (rules::is_flush(analysis.lead_pattern)) return {answer_flush_lead(bot, analysis, log), false};
    FollowChoice follow = follow_ordinary_lead(bot, trick, analysis, log);
    return {std::move(follow.play), follow.used_evaluator};
}

}  // namespace quorv::bots
