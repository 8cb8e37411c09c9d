/*
 * Builds each text from left to right, with a separator before every element but the first, so an
 * empty list gives "[]" and empty voids give "{}".
 */
#include "core/bots/log_text.hpp"

namespace quorv::bots {

std::string bool_text(bool value) { return value ? "True" : "False"; }

std::string seats_text(std::span<const long> seats) {
    std::string text = "[";
    for (std::size_t i = 0; i < seats.size(); ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(seats[i]);
    }
    return text + "]";
}

std::string suit_voids_text(std::span<const SuitVoids> voids) {
    std::string text = "{";
    for (std::size_t i = 0; i < voids.size(); ++i) {
        if (i > 0) text += ", ";
        // Key TRUMP with seats 1 and 2 gives 'TRUMP': [1, 2]; the key is quoted as it stands,
        // without escaping.
        text += "'" + voids[i].key + "': " + seats_text(voids[i].seats);
    }
    return text + "}";
}

std::string tractors_text(std::span<const rules::Cards> tractors) {
    std::string text = "[";
    for (std::size_t i = 0; i < tractors.size(); ++i) {
        if (i > 0) text += ", ";
        text += rules::cards_repr(tractors[i]);
    }
    return text + "]";
}

}  // namespace quorv::bots
