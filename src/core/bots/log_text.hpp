#pragma once
// Values in log lines, written as Python shows them: True, [1, 2], {'♠': [1]}.
#include <span>
#include <string>
#include <vector>

#include "core/bots/bot_view.hpp"

namespace quorv::bots {

std::string bool_text(bool value);
std::string seats_text(std::span<const long> seats);
std::string suit_voids_text(std::span<const SuitVoids> voids);
std::string tractors_text(std::span<const rules::Cards> tractors);

}  // namespace quorv::bots
