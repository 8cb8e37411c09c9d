#pragma once
// The rules of leading and following that the table holds a play to, for any hand and trump:
// the Play button checks the person's selection with them, and a saved round's tricks are
// replayed with them.
//
// Every "is in" test compares cards as a multiset: holding two copies of a card never lets
// one selected copy count for both, and a pair the card rules list by one entry counts as
// two copies.
#include <pybind11/pybind11.h>

#include <utility>

#include "quorvan/module_state.hpp"

namespace quorv::quorvan::table {

namespace py = pybind11;

// Whether a pattern detect_pattern gave is a flush.
bool is_flush(const py::object& pattern);

class PlayRules {
public:
    PlayRules(py::object trump_suit, py::object trump_rank)
        : trump_suit_(std::move(trump_suit)), trump_rank_(std::move(trump_rank)) {}

    // The card rule `function` called with the trump suit and rank as its last two arguments.
    template <typename... Args>
    py::object operator()(const char* function, Args&&... args) const {
        return global(function)(std::forward<Args>(args)..., trump_suit_, trump_rank_);
    }

    // The name of the refusal's message (play_message_2 ... play_message_5), or nullptr when
    // the play stands. A flush that may lead stands here: what its failure costs is the
    // leader's to settle.
    [[nodiscard]] const char* lead_refusal(const py::list& cards) const;
    // `hand` is what the follower held with the played `cards` still in it; `trick` the plays
    // before it, the lead first.
    [[nodiscard]] const char* follow_refusal(const py::object& hand, const py::list& cards,
                                             const py::object& trick) const;

private:
    py::object trump_suit_;
    py::object trump_rank_;
};

}  // namespace quorv::quorvan::table
