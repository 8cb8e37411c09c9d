/*
 * Names the pattern of a set of cards and decides whether a response matches a lead's pattern.
 * detect_pattern settles the empty, one-card and mixed-suit cases, then classify works from the
 * pairs, the tractors and whether a card occurs once. ExactMatcher prepares the lead once so that
 * many responses can be tested: matches checks size and suit, then matches_structure classifies
 * the response and compares it with the lead. For leads with tractors, has_tractor_cut asks
 * whether the response's tractors can be split into the lead's lengths.
 */
#include "core/rules/pattern.hpp"

#include <array>

#include "core/rules/tractor_split.hpp"

namespace quorv::rules {

namespace {

// Read in both directions by casting between index and Pattern, so the order must follow the
// enumerators.
constexpr std::array<std::string_view, 12> kPatternNames{
    "invalid",           "single",           "junk",
    "pairs",             "tractor",          "flush_singles_only",
    "flush_pairs_only",  "flush_tractors_only", "flush_pairs_tractors",
    "flush_singles_pairs", "flush_singles_tractors", "flush_singles_pairs_tractors"};

bool has_single(std::span<const Card> cards) {
    CardCounts counts(cards);
    for (Card card : cards) {
        // Only a count of exactly 1 is a single; three copies of a card count as a pair with no
        // single left over.
        if (counts[card] == 1) return true;
    }
    return false;
}

// Needs at least one card, since front() supplies the suit that the others are compared with.
std::optional<EffectiveSuit> common_suit(std::span<const Card> cards, const TrumpRules& rules) {
    EffectiveSuit suit = rules.effective_suit(cards.front());
    for (Card card : cards.subspan(1)) {
        if (rules.effective_suit(card) != suit) return std::nullopt;
    }
    return suit;
}

bool is_one_of(Pattern pattern, std::initializer_list<Pattern> choices) {
    for (Pattern choice : choices) {
        if (pattern == choice) return true;
    }
    return false;
}

}  // namespace

std::string_view pattern_name(Pattern pattern) { return kPatternNames[static_cast<std::size_t>(pattern)]; }

std::optional<Pattern> pattern_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kPatternNames.size(); ++i) {
        if (kPatternNames[i] == name) return static_cast<Pattern>(i);
    }
    return std::nullopt;
}

// Expects at least two cards of one effective suit, which detect_pattern and matches establish
// beforehand. It does not check the suit itself.
Pattern classify(const PairStructure& structure, bool has_singles) {
    const std::size_t pair_count = structure.pairs().size();
    const std::size_t tractor_count = structure.tractors().size();
    // Tractors do not overlap, so their lengths add up to the number of pairs only if no pair lies
    // outside them.
    const bool every_pair_in_tractors = static_cast<std::size_t>(structure.pairs_in_tractors()) == pair_count;
    if (has_singles) {
        if (pair_count == 0) return Pattern::FlushSinglesOnly;
        if (tractor_count == 0) return Pattern::FlushSinglesPairs;
        return every_pair_in_tractors ? Pattern::FlushSinglesTractors : Pattern::FlushSinglesPairsTractors;
    }
    // Without singles every card is doubled, so there is at least one pair from here on.
    if (pair_count == 1) return Pattern::Pairs;
    if (tractor_count == 0) return Pattern::FlushPairsOnly;
    // One tractor must cover all pairs. Pairs 9 8 7 of one suit are a Tractor; 9 8 7 6 leave a
    // pair over and become FlushPairsTractors; 9 8 7 6 5 make two tractors and become
    // FlushTractorsOnly.
    if (tractor_count == 1 && structure.tractors()[0].length == pair_count) return Pattern::Tractor;
    return every_pair_in_tractors ? Pattern::FlushTractorsOnly : Pattern::FlushPairsTractors;
}

Pattern detect_pattern(std::span<const Card> cards, const TrumpRules& rules) {
    if (cards.empty()) return Pattern::Invalid;
    if (cards.size() == 1) return Pattern::Single;
    if (!common_suit(cards, rules)) return Pattern::Junk;
    return classify(find_pairs_tractors(cards, rules), has_single(cards));
}

bool is_valid_lead(std::span<const Card> cards, const TrumpRules& rules) {
    Pattern pattern = detect_pattern(cards, rules);
    return pattern != Pattern::Invalid && pattern != Pattern::Junk;
}

bool has_tractor_cut(const PairStructure& lead, const PairStructure& response) {
    std::vector<int> lengths = lead.tractor_lengths();
    // A lead without tractors gives false, not a trivial success, so matches_structure handles
    // that case before calling.
    if (lengths.empty()) return false;
    Chunks<std::uint8_t> groups;
    for (Tractor tractor : response.tractors()) {
        std::vector<std::uint8_t>& group = groups.emplace_back();
        // A group holds the tractor's positions in the response's pairs list: first 3 and length 2
        // give 3, 4.
        for (std::uint8_t k = 0; k < tractor.length; ++k) group.push_back(static_cast<std::uint8_t>(tractor.first + k));
    }
    bool found = false;
    for_each_split<std::uint8_t>(std::move(groups), lengths, [&found](const Chunks<std::uint8_t>&) {
        // The content of a split does not matter, only that one is reported.
        found = true;
        return false;
    });
    return found;
}

ExactMatcher::ExactMatcher(std::optional<Pattern> lead_pattern, std::span<const Card> lead, const TrumpRules& rules)
    : lead_pattern_(lead_pattern), lead_(lead), rules_(rules) {
    if (!lead.empty()) lead_suit_ = rules.effective_suit(lead.front());
    // The structure is kept just for the patterns that matches_structure compares in detail; other
    // leads are settled by the pattern alone or, for FlushSinglesOnly, before that.
    if (lead_pattern && is_flush(*lead_pattern) && *lead_pattern != Pattern::FlushSinglesOnly && !lead.empty()) {
        lead_structure_ = find_pairs_tractors(lead, rules);
    }
}

bool ExactMatcher::matches(std::span<const Card> response) const {
    // The size test comes first, so an empty lead throws only for an empty response; other sizes
    // return false. It also means common_suit below gets at least one card.
    if (response.size() != lead_.size()) return false;
    if (!lead_suit_) throw RuleError("an empty lead has no suit to match");
    std::optional<EffectiveSuit> suit = common_suit(response, rules_);
    if (!suit) return false;
    // A response in one suit must be in the lead's suit or be all trumps.
    if (*suit != *lead_suit_ && *suit != EffectiveSuit::Trump) return false;
    if (!lead_pattern_) return false;
    // Size and suit are enough here; pairs in the response do no harm.
    if (*lead_pattern_ == Pattern::FlushSinglesOnly) return true;
    return matches_structure(response);
}

bool ExactMatcher::matches_structure(std::span<const Card> response) const {
    const Pattern lead = *lead_pattern_;
    // Sizes are equal by now, so the lead has one card too; classify is not meant for so few.
    if (response.size() == 1) return lead == Pattern::Single;
    const PairStructure structure = find_pairs_tractors(response, rules_);
    const Pattern answer = classify(structure, has_single(response));
    // A lead that is no flush needs an answer of the very same pattern.
    if (!is_flush(lead)) return answer == lead;
    // The constructor filled this for every flush pattern that reaches this line, as
    // FlushSinglesOnly has returned in matches.
    const PairStructure& lead_structure = *lead_structure_;
    const bool enough_pairs = structure.pairs().size() >= lead_structure.pairs().size();
    if (answer == lead) {
        // Equal patterns can still differ in pair count: a lead of two pairs and a single is not
        // matched by one pair and three singles.
        if (!enough_pairs) return false;
        if (lead_structure.tractors().empty()) return true;
        return has_tractor_cut(lead_structure, structure);
    }
    // A tractor consists of pairs, so 8 8 7 7 answers a lead of 9 9 5 5.
    if (!is_flush(answer)) return lead == Pattern::FlushPairsOnly && answer == Pattern::Tractor;
    // From here the answer is a flush of another pattern, accepted only where its units can stand
    // in for the lead's.
    switch (lead) {
        case Pattern::FlushPairsTractors:
            return answer == Pattern::FlushTractorsOnly && has_tractor_cut(lead_structure, structure);
        case Pattern::FlushPairsOnly:
            // Pairs inside tractors still serve as pairs, so pairs 9 8 4 can answer pairs 9 7 5.
            return is_one_of(answer, {Pattern::FlushPairsTractors, Pattern::FlushTractorsOnly});
        case Pattern::FlushSinglesPairsTractors:
            return is_one_of(answer, {Pattern::FlushSinglesTractors, Pattern::FlushTractorsOnly,
                                      Pattern::FlushPairsTractors}) &&
                   enough_pairs && has_tractor_cut(lead_structure, structure);
        case Pattern::FlushSinglesPairs:
            // Pairs in tractors count as well, so 8 8 7 7 4 answers 9 9 5 5 3 with two pairs each.
            return answer != Pattern::FlushSinglesOnly && enough_pairs;
        // FlushTractorsOnly and FlushSinglesTractors leads end here, so only an answer of the same
        // pattern matches them.
        default:
            return false;
    }
}

// Prepares the lead anew on each call; for many responses to one lead, a kept ExactMatcher avoids
// repeating that work.
bool is_exact_pattern_match(std::optional<Pattern> lead_pattern, std::span<const Card> lead,
                            std::span<const Card> response, const TrumpRules& rules) {
    return ExactMatcher(lead_pattern, lead, rules).matches(response);
}

}  // namespace quorv::rules
