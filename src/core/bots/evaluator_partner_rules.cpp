// The three single-card partner situations of the evaluator. Sizes are tested before any
// card is read, so plays and leads of other sizes give false.
#include "core/bots/evaluator.hpp"

namespace quorv::bots {

using rules::Card;
using rules::EffectiveSuit;
using rules::Rank;

namespace {

// The size test also makes it safe for callers to read the front lead card.
bool is_single_lead(const FollowContext& context) {
    return context.lead_pattern == rules::Pattern::Single && context.lead_cards.size() == 1;
}

bool is_trump_rank_or_joker(Rank rank, const rules::TrumpRules& trump) {
    return rank == Rank::BlackJoker || rank == Rank::RedJoker ||
           (trump.settings().rank && rank == *trump.settings().rank);
}

// The ace of the trump suit; without a trump suit any plain ace has the same value.
Card trump_suit_ace(const rules::TrumpRules& trump) {
    // The suit is read only when the settings name one; otherwise spades stands in.
    const rules::TrumpSettings& settings = trump.settings();
    return Card::plain(Rank::Ace, settings.kind == rules::TrumpSuitKind::Suit ? settings.suit : rules::Suit::Spades);
}

}  // namespace

// Applies when an opponent led a single trump that is neither a joker nor of the trump rank, and a
// partner has since put a ten or king on it. The play must then be a joker or a trump-rank card;
// even the trump suit's ace is not enough unless aces are the trump rank. Whether the play really
// takes the trick is not tested here.
bool StrategicEvaluator::should_rescue_partner_ten_on_low_trump(std::span<const Card> play,
                                                                const FollowContext& context) const {
    if (bot_.is_partner(context.lead_player)) return false;
    if (!is_single_lead(context)) return false;
    if (context.lead_suit != EffectiveSuit::Trump || play.size() != 1) return false;
    if (context.trick.size() < 2) return false;
    if (is_trump_rank_or_joker(context.lead_cards.front().rank(), bot_.trump)) return false;
    bool partner_fed_ten_points = false;
    // Starts after the lead, which is known not to be the partner's, and stops at the first ten or
    // king found.
    for (std::size_t i = 1; i < context.trick.size() && !partner_fed_ten_points; ++i) {
        const auto& entry = context.trick[i];
        if (!bot_.is_partner(entry.player) || entry.cards.size() != 1) continue;
        Rank rank = entry.cards.front().rank();
        partner_fed_ten_points = rank == Rank::Ten || rank == Rank::King;
    }
    if (!partner_fed_ten_points) return false;
    Card played = play.front();
    if (!bot_.trump.is_trump(played)) return false;
    return is_trump_rank_or_joker(played.rank(), bot_.trump);
}

// Ruffing a partner's side-suit single is favoured only when the hand has no card of that suit and
// the lead is worth less than the suit's ace.
bool StrategicEvaluator::should_trump_partner_low_side_suit(std::span<const Card> play,
                                                            const FollowContext& context) const {
    if (!context.partner_is_lead) return false;
    if (!is_single_lead(context)) return false;
    if (context.lead_suit == EffectiveSuit::Trump || play.size() != 1) return false;
    for (Card card : bot_.hand) {
        if (bot_.trump.effective_suit(card) == context.lead_suit) return false;
    }
    if (!bot_.trump.is_trump(play.front())) return false;
    // The cast relies on the side suits having the same numbers in both enums; trump, which has no
    // plain suit, was ruled out above.
    Card ace = Card::plain(Rank::Ace, static_cast<rules::Suit>(context.lead_suit));
    // Strictly less, so a partner's ace is left alone.
    return bot_.trump.value(context.lead_cards.front()) < bot_.trump.value(ace);
}

bool StrategicEvaluator::should_take_over_low_partner_trump(std::span<const Card> play,
                                                            const FollowContext& context) const {
    if (!context.partner_is_lead) return false;
    if (!is_single_lead(context)) return false;
    if (context.lead_suit != EffectiveSuit::Trump || play.size() != 1) return false;
    Card played = play.front();
    if (!bot_.trump.is_trump(played)) return false;
    int ace_value = bot_.trump.value(trump_suit_ace(bot_.trump));
    int lead_value = bot_.trump.value(context.lead_cards.front());
    int played_value = bot_.trump.value(played);
    // The trump suit's ace is the dividing line: the partner's lead must be below it and the play
    // at or above it. This also ensures that the play is worth more than the lead, so replacing
    // one low trump with a slightly higher one does not count.
    return lead_value < ace_value && ace_value <= played_value;
}

}  // namespace quorv::bots
