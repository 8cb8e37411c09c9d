#pragma once
// The bots' counter-call rule.
#include <cstddef>
#include <span>
#include <vector>

namespace quorv::table {

// A bot counter-calls with an option when it would hold enough trumps under it: more than
// three for a joker, more than six for any option.
bool bot_counter_calls(bool joker_option, std::size_t potential_trumps);

// The positions of the options, weakest first; equal strengths keep their order.
std::vector<std::size_t> weakest_first(std::span<const int> strengths);

}  // namespace quorv::table
