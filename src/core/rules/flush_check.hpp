#pragma once
// Whether a flush lead stands against the other hands: its lowest single, lowest pair and
// lowest tractor must not be beaten by a player holding the lead's effective suit.
#include <array>
#include <optional>
#include <span>

#include "core/log/log_sink.hpp"
#include "core/rules/pattern.hpp"

namespace quorv::rules {

enum class FlushStatus : std::uint8_t { Success, FailSingle, FailPair, FailTractor };
std::string_view flush_status_name(FlushStatus status);

// Which units the check looks at; callers take them from the words of the pattern name.
struct FlushUnits {
    bool singles = false;
    bool pairs = false;
    bool tractors = false;
};

struct FlushVerdict {
    FlushStatus status = FlushStatus::Success;
    Cards cards;  // the unit to play in place of the flush; empty on success
};

// `hands` holds the four hands by seat; the leader's seat is skipped (no seat when the
// leader's id names none). Writes one debug line. Throws RuleError for an empty lead or a
// unit the lead does not hold.
FlushVerdict check_flush_lead(FlushUnits units, std::span<const Card> lead, std::optional<int> leader_seat,
                              std::span<const Cards, 4> hands, const TrumpRules& rules, core::LogSink& log);

}  // namespace quorv::rules
