/*
 * Tests a flush lead one kind of unit at a time and, when a unit is beaten, returns the cards to
 * play instead. check_flush_lead splits the lead into singles, pairs and tractors, gathers the
 * other hands' cards of the lead's effective suit, then checks the requested kinds in that order.
 * The first beaten unit ends the check, so a failing single hides a failing pair. Only the lowest
 * unit of a kind is compared, since it is the easiest to beat.
 */
#include "core/rules/flush_check.hpp"

#include <algorithm>
#include <string>

namespace quorv::rules {

namespace {

// Indexed by the numeric value of FlushStatus, so the order must follow the enumerators.
constexpr std::array<std::string_view, 4> kStatusNames{"success", "fail_single", "fail_pair", "fail_tractor"};

// Needs at least one card, because front() of an empty span is undefined; the callers rule that
// out first.
int highest_value(std::span<const Card> cards, const TrumpRules& rules) {
    int top = rules.value(cards.front());
    for (Card card : cards.subspan(1)) top = std::max(top, rules.value(card));
    return top;
}

// Takes the list by value because it sorts it; `what` only goes into the error text.
Card lowest_unit(Cards units, const TrumpRules& rules, const char* what) {
    if (units.empty()) throw RuleError(std::string("the flush pattern names ") + what + " that the lead does not hold");
    rules.sort_by_value_ascending(units);
    return units.front();
}

std::string other_cards_repr(const std::vector<Cards>& others) {
    std::string text = "[";
    for (std::size_t i = 0; i < others.size(); ++i) {
        if (i > 0) text += ", ";
        text += cards_repr(others[i]);
    }
    return text + "]";
}

}  // namespace

std::string_view flush_status_name(FlushStatus status) { return kStatusNames[static_cast<std::size_t>(status)]; }

FlushVerdict check_flush_lead(FlushUnits units, std::span<const Card> lead, std::optional<int> leader_seat,
                              std::span<const Cards, 4> hands, const TrumpRules& rules, core::LogSink& log) {
    if (lead.empty()) throw RuleError("an empty lead has no suit");
    const PairStructure structure = find_pairs_tractors(lead, rules);
    Cards singles;
    for (Card card : lead) {
        // is_pair goes by card, so both copies of a doubled card stay out of the singles.
        if (!structure.is_pair(card)) singles.push_back(card);
    }
    const EffectiveSuit lead_suit = rules.effective_suit(lead.front());
    std::vector<Cards> others;
    for (int seat = 0; seat < 4; ++seat) {
        // An empty leader_seat equals no seat number, so all four hands are then compared.
        if (leader_seat == seat) continue;
        Cards cards = rules.cards_in_suit(hands[static_cast<std::size_t>(seat)], lead_suit);
        // Dropping empty lists here keeps the precondition of highest_value for the singles check.
        if (!cards.empty()) others.push_back(std::move(cards));
    }
    if (log.enabled(core::LogLevel::Debug)) {
        log.write(core::LogLevel::Debug, "Other players' cards of the same suit: " + other_cards_repr(others));
    }

    if (units.singles) {
        const Card lowest = lowest_unit(singles, rules, "singles");
        for (const Cards& cards : others) {
            // The comparison is strict, so a card of equal value does not beat the lead.
            if (highest_value(cards, rules) > rules.value(lowest)) return {FlushStatus::FailSingle, {lowest}};
        }
    }
    if (units.pairs) {
        const Card lowest = lowest_unit(structure.pairs_outside_tractors(), rules, "pairs");
        for (const Cards& cards : others) {
            const PairStructure other = find_pairs_tractors(cards, rules);
            // pairs() includes the pairs inside tractors, so those can beat the lowest pair too.
            if (!other.pairs().empty() && highest_value(other.pairs(), rules) > rules.value(lowest)) {
                return {FlushStatus::FailPair, {lowest, lowest}};
            }
        }
    }
    if (units.tractors) {
        if (structure.tractors().empty()) throw RuleError("the flush pattern names tractors that the lead does not hold");
        std::vector<Tractor> tractors(structure.tractors().begin(), structure.tractors().end());
        // The front of cards_of is a tractor's highest pair, so tractors are ordered by their top
        // value.
        std::stable_sort(tractors.begin(), tractors.end(), [&](Tractor a, Tractor b) {
            return rules.value(structure.cards_of(a).front()) < rules.value(structure.cards_of(b).front());
        });
        const std::span<const Card> lowest = structure.cards_of(tractors.front());
        const int lowest_top = rules.value(lowest.front());
        for (const Cards& cards : others) {
            const PairStructure other = find_pairs_tractors(cards, rules);
            for (Tractor tractor : other.tractors()) {
                if (rules.value(other.cards_of(tractor).front()) > lowest_top) {
                    // A tractor keeps one copy per pair, so the run is appended twice: K Q becomes
                    // K Q K Q.
                    Cards unit(lowest.begin(), lowest.end());
                    unit.insert(unit.end(), lowest.begin(), lowest.end());
                    return {FlushStatus::FailTractor, std::move(unit)};
                }
            }
        }
    }
    return {};
}

}  // namespace quorv::rules
