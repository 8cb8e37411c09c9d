#pragma once
// The eight fields of player_records as they are taken from outside (the server's profile,
// the guest's records file): whole numbers in a sane range, the title level one the game has
// a title for, the two best and worst scores round totals.
#include <pybind11/pybind11.h>

#include <array>

namespace quorv::quorvan::app {

namespace py = pybind11;

// The largest count (and score) taken in.
inline constexpr long long kMaxRecordCount = 1'000'000'000;

struct RecordField {
    const char* key;
    int fallback;  // the value of player_records_default
};

inline constexpr std::array<RecordField, 8> kRecordFields{{{"current_level", 1},
                                                           {"current_exp", 0},
                                                           {"next_level_exp", 150},
                                                           {"current_title_level", 0},
                                                           {"total_winning_rounds", 0},
                                                           {"total_losing_rounds", 0},
                                                           {"best_winning_score", 0},
                                                           {"worst_losing_score", 0}}};

// A total a round can give (an int or a finite float from 0 to round::kMostRoundTotal): the
// one rule for a round's result and the best and worst scores kept of it.
bool is_round_total(const py::handle& value);

bool is_usable_record_value(const RecordField& field, const py::handle& value);

// record[key] when present and usable, else the field's fallback.
py::object usable_record_value(const py::dict& record, const RecordField& field);
// The same for the field named `key`, one of kRecordFields.
py::object usable_record_value(const py::dict& record, const char* key);

// The records of the guest's file with every missing or unusable field set to its default
// (each logged); the other keys stay. Answers whether anything changed.
bool repair_records(py::dict& record);

}  // namespace quorv::quorvan::app
