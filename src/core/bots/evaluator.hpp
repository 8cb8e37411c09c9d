#pragma once
// The strategic evaluator: ranks a bot's complete legal follow plays by one weighted score
// and picks the best. It judges, it never decides legality.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/bots/bot_view.hpp"
#include "core/bots/card_tally.hpp"
#include "core/bots/evaluator_follow_work.hpp"
#include "core/bots/follow_context.hpp"
#include "core/bots/play_list.hpp"
#include "core/log/log_sink.hpp"
#include "core/rules/pairs.hpp"

namespace quorv::bots {

// Orders plays of equal score: (card value, printed card) per card, ascending. Cards of
// equal value have equal ranks, so the printed card compares as its suit text does; the
// second member is that order (the suits' code points: ♠ ♣ ♥ ♦).
using StablePlayKey = std::vector<std::pair<int, int>>;

class StrategicEvaluator {
public:
    explicit StrategicEvaluator(const BotView& bot) : bot_(bot) {}

    // The position of the best of `legal_plays`. Throws std::invalid_argument for an empty
    // list. Writes the ranked plays to `log` at debug level.
    [[nodiscard]] std::size_t choose(const PlayList& legal_plays, const FollowContext& context,
                                     core::LogSink& log) const;
    [[nodiscard]] double score(std::span<const rules::Card> play, const FollowContext& context) const;

    // Partner situations in which taking the trick beats the usual leanings.
    [[nodiscard]] bool should_rescue_partner_ten_on_low_trump(std::span<const rules::Card> play,
                                                              const FollowContext& context) const;
    [[nodiscard]] bool should_trump_partner_low_side_suit(std::span<const rules::Card> play,
                                                          const FollowContext& context) const;
    [[nodiscard]] bool should_take_over_low_partner_trump(std::span<const rules::Card> play,
                                                          const FollowContext& context) const;

    [[nodiscard]] bool wins_current_trick(std::span<const rules::Card> play, const FollowContext& context) const;
    [[nodiscard]] double raw_card_cost(std::span<const rules::Card> play) const;
    [[nodiscard]] double winning_margin_penalty(std::span<const rules::Card> play,
                                                const FollowContext& context) const;

    // Hand structure: pairs and tractors kept or broken by the play.
    [[nodiscard]] double structure_preservation_score(std::span<const rules::Card> play) const;
    [[nodiscard]] double hand_structure_value(std::span<const rules::Card> cards) const;

    // Filler cards and the shape of the hand left.
    [[nodiscard]] double junk_filler_preservation_score(std::span<const rules::Card> filler_cards) const;
    [[nodiscard]] double hand_shape_score(std::span<const rules::Card> play) const;

    [[nodiscard]] static int card_points(std::span<const rules::Card> cards);
    [[nodiscard]] StablePlayKey stable_play_key(std::span<const rules::Card> play) const;

private:
    // What judging every play reads of the bot's hand, found once per evaluator: the hand
    // does not change while plays are judged.
    struct HandFacts {
        rules::PairStructure structure;          // its pairs and tractors
        int pairs_in_tractors = 0;               // of the structure
        CardTally counts;                        // how often it holds each card
        std::array<int, 5> suit_counts{};        // its cards per effective suit
        std::array<bool, rules::kCardKinds> is_pair{};     // per card code
        std::array<bool, rules::kCardKinds> in_tractor{};  // per card code
    };
    [[nodiscard]] const HandFacts& hand_facts() const;

    // The debug line of the ten best plays.
    void log_ranked_plays(const PlayList& legal_plays, std::span<const double> scores, core::LogSink& log) const;

    // The score of one play, sharing the decision's work.
    [[nodiscard]] double score(std::span<const rules::Card> play, const FollowContext& context, FollowWork& work) const;
    // The play's card counts into `counts`; throws std::invalid_argument when the hand lacks a
    // card of it.
    void count_held_play(std::span<const rules::Card> play, CardTally& counts) const;
    // The two terms of a play already checked against the hand (its counts from held_play_counts).
    [[nodiscard]] double structure_preservation_score(std::span<const rules::Card> play,
                                                      const CardTally& played_counts) const;
    [[nodiscard]] double held_hand_shape_score(std::span<const rules::Card> play) const;
    // The filler term from the filler's counts.
    [[nodiscard]] double junk_filler_preservation_score(const CardTally& filler_counts) const;

    const BotView& bot_;
    mutable std::optional<HandFacts> hand_facts_;
};

// A score as Python shows round(score, 2): "34.88", "-1000.0".
std::string rounded_score_text(double score);

}  // namespace quorv::bots
