/*
 * Turns Python card lists into multisets of text pairs, so that hands and plays compare by value,
 * whatever their order.
 */
#include "quorvan/online/turn_hands.hpp"

#include <algorithm>
#include <string>

namespace quorv::quorvan::online {

namespace {

constexpr std::size_t kCardFields = 2;

bool is_sequence(const py::handle& value) { return py::isinstance<py::list>(value) || py::isinstance<py::tuple>(value); }

std::string text_of(const py::handle& value) { return py::str(value).cast<std::string>(); }

}  // namespace

std::optional<Cards> cards_of(const py::handle& cards) {
    if (!py::isinstance<py::list>(cards)) return std::nullopt;
    Cards held;
    for (py::handle card : cards) {
        if (!is_sequence(card) || py::len(card) != kCardFields) return std::nullopt;
        py::sequence pair = py::reinterpret_borrow<py::sequence>(card);
        held.emplace(text_of(pair[0]), text_of(pair[1]));
    }
    return held;
}

bool holds(const Cards& whole, const Cards& part) {
    // Copies are counted: a part with two equal cards fails against a whole with one, since 1 >= 2
    // is false.
    return std::all_of(part.begin(), part.end(), [&](const auto& card) { return whole.count(card) >= part.count(card); });
}

void take_out(Cards& whole, const Cards& part) {
    for (const auto& card : part) {
        // Erasing by iterator removes one copy; erasing by value would remove all equal cards.
        if (auto found = whole.find(card); found != whole.end()) whole.erase(found);
    }
}

}  // namespace quorv::quorvan::online
