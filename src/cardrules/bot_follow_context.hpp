#pragma once
// FollowContext: the frozen record of a following bot's situation, as Python sees it.
//
// Fields hold the Python values they were built from, so a record compares, prints and
// hands out exactly what its builder gave. to_core() turns it into the C++ record.
#include <pybind11/pybind11.h>

#include <array>

#include "core/bots/follow_context.hpp"

namespace quorv::cardrules {

namespace py = pybind11;

inline constexpr std::array<const char*, 16> kFollowContextFields = {
    "trick",          "lead_player",       "lead_cards",           "lead_pattern",
    "lead_suit",      "required_count",    "matched_suit",         "matched_pattern",
    "current_winner", "current_winner_cards", "current_trick_score", "is_last_player",
    "partner_is_strong", "partner_is_lead", "has_strong_lead",     "must_beat"};

struct PyFollowContext {
    std::array<py::object, kFollowContextFields.size()> fields;

    [[nodiscard]] py::tuple as_tuple() const;
};

// Builds a Python FollowContext from the C++ record's source values.
py::object make_follow_context(const std::array<py::object, kFollowContextFields.size()>& fields);

// The C++ record of a Python FollowContext (or of any object with the sixteen fields),
// with the trick and cards it views. It stays where it is built.
class CoreFollowContext {
public:
    explicit CoreFollowContext(const py::handle& context);
    CoreFollowContext(const CoreFollowContext&) = delete;
    CoreFollowContext& operator=(const CoreFollowContext&) = delete;

    [[nodiscard]] const bots::FollowContext& record() const { return record_; }

private:
    bots::Trick trick_;
    rules::Cards lead_cards_;
    rules::Cards current_winner_cards_;
    bots::FollowContext record_;
};

void register_follow_context(py::module_& m);

}  // namespace quorv::cardrules
