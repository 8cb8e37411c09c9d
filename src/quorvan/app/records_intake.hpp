#pragma once
// The eight fields of player_records as they are taken from outside (the server's profile,
// the guest's records file) and checked before a round counts: whole numbers in a sane range,
// the title level one the game has a title for, the two best and worst scores round totals.
// Experience at or past what completes its level (the server may grant it) is taken: the next
// round's level loop passes the levels it fills. A float holding a whole number (3.0) is taken
// as that number.
#include <pybind11/pybind11.h>

#include <array>
#include <optional>

namespace quorv::quorvan::app {

namespace py = pybind11;

// The largest count (and score) taken in.
inline constexpr long long kMaxRecordCount = 1'000'000'000;

struct RecordField {
    const char* key;
    int fallback;           // the value of player_records_default
    bool follows_progress;  // a round's update works it out from the level and the experience
};

inline constexpr std::array<RecordField, 8> kRecordFields{{{"current_level", 1, true},
                                                           {"current_exp", 0, true},
                                                           {"next_level_exp", 150, true},
                                                           {"current_title_level", 0, true},
                                                           {"total_winning_rounds", 0, false},
                                                           {"total_losing_rounds", 0, false},
                                                           {"best_winning_score", 0, false},
                                                           {"worst_losing_score", 0, false}}};

// A whole number from low to high, as an int: an int (never a bool) or a finite float holding
// a whole number.
std::optional<py::int_> whole_number(const py::handle& value, long long low, long long high);

// The round total `value` stands for: a whole number from 0 to round::kMostRoundTotal, what
// the figures the game reports can give. The one rule for a round's result and the best and
// worst scores kept of it.
std::optional<py::int_> round_total(const py::handle& value);

// What the records take for `field` from `value`, or nullopt when the field can never hold it.
std::optional<py::int_> record_value(const RecordField& field, const py::handle& value);

// (current_level, current_exp) of `record` when both are usable, for comparing progress.
std::optional<py::tuple> level_and_exp(const py::dict& record);

// Sets every field of `record` to the value it takes, or to its default where it is missing
// or unusable (each logged; next_level_exp's is what completes the level held); other keys are
// left alone. Answers whether a field changed.
bool repair_records(py::dict& record);

// The eight fields of `record`, without any other key it holds.
py::dict records_fields_of(const py::dict& record);

}  // namespace quorv::quorvan::app
