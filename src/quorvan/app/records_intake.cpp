/*
 * Checks values that come from outside against the field table and turns them into plain Python
 * ints. The range checks all end in whole_number; record_value picks the range by the field's key,
 * and an empty result means the value is refused. Repair walks the table in its order and writes
 * each result back into the same dict, so a later default can be worked out from an earlier field.
 * The titles and the experience needed are read from the game's own data.
 */
#include "quorvan/app/records_intake.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "quorvan/module_state.hpp"
#include "quorvan/progression/progression.hpp"
#include "quorvan/round/round.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::app {

namespace {

bool is_key(const RecordField& field, const char* key) { return std::strcmp(field.key, key) == 0; }

bool is_score(const RecordField& field) {
    return is_key(field, "best_winning_score") || is_key(field, "worst_losing_score");
}

// The key must be one in the table: the search result is dereferenced without a check for the end.
const RecordField& field_named(const char* key) {
    return *std::find_if(kRecordFields.begin(), kRecordFields.end(), [&](const RecordField& field) { return is_key(field, key); });
}

// Titles count from 0, so three titles give 2; an empty list gives -1, and then no title level
// passes.
long long last_title_level() { return static_cast<long long>(py::len(global("player_level_titles"))) - 1; }

// What completes the level the records hold (their level was taken first).
long long next_level_exp_of_held(const py::dict& held) {
    // The cast needs a usable level already in the dict, so current_level must stay ahead of
    // next_level_exp in kRecordFields.
    return progression::next_level_exp_of(held["current_level"].cast<long long>());
}

// The default of a field of records whose earlier fields are taken: the next level's
// experience is the one of their level.
py::int_ default_value(const RecordField& field, const py::dict& held) {
    if (is_key(field, "next_level_exp")) return py::int_(next_level_exp_of_held(held));
    return py::int_(field.fallback);
}

}  // namespace

std::optional<py::int_> whole_number(const py::handle& value, long long low, long long high) {
    if (py::isinstance<py::float_>(value)) {
        const double number = value.cast<double>();
        if (!std::isfinite(number) || number != std::trunc(number)) return std::nullopt;
        // The range is checked before the cast, since converting a double that long long cannot
        // hold is undefined.
        if (number < static_cast<double>(low) || number > static_cast<double>(high)) return std::nullopt;
        return py::int_(static_cast<long long>(number));
    }
    // Python's bool is a subclass of int, so True would otherwise pass as 1.
    if (!py::isinstance<py::int_>(value) || py::isinstance<py::bool_>(value)) return std::nullopt;
    int overflow = 0;
    const long long number = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
    if (overflow != 0 || number < low || number > high) return std::nullopt;
    return py::int_(number);
}

std::optional<py::int_> round_total(const py::handle& value) { return whole_number(value, 0, round::kMostRoundTotal); }

std::optional<py::int_> record_value(const RecordField& field, const py::handle& value) {
    if (is_score(field)) return round_total(value);
    if (is_key(field, "current_title_level")) return whole_number(value, 0, last_title_level());
    return whole_number(value, 0, kMaxRecordCount);
}

std::optional<py::tuple> level_and_exp(const py::dict& record) {
    py::list progress;
    for (const char* key : {"current_level", "current_exp"}) {
        if (!record.contains(key)) return std::nullopt;
        const std::optional<py::int_> value = record_value(field_named(key), record[key]);
        if (!value) return std::nullopt;
        progress.append(*value);
    }
    // Tuples compare level first, so (3, 10) counts as further than (2, 900).
    return py::tuple(progress);
}

bool repair_records(py::dict& record) {
    bool changed = false;
    for (const RecordField& field : kRecordFields) {
        std::optional<py::int_> value;
        py::object held_value;
        if (record.contains(field.key)) {
            held_value = record[field.key];
            value = record_value(field, held_value);
        }
        if (!value) {
            toolkit::log_warning("The records' %s is missing or not usable; it takes its default.", field.key);
            value = default_value(field, record);
        }
        // A float holding a whole number is stored as that number.
        if (!held_value || !PyLong_CheckExact(held_value.ptr()) || !held_value.equal(*value)) {
            // A missing field leaves held_value null, which is tested before it is used. The exact
            // type check matters because 3.0 equals 3 in Python.
            record[field.key] = *value;
            changed = true;
        }
    }
    return changed;
}

py::dict records_fields_of(const py::dict& record) {
    py::dict fields;
    for (const RecordField& field : kRecordFields) {
        if (record.contains(field.key)) fields[field.key] = record[field.key];
    }
    return fields;
}

}  // namespace quorv::quorvan::app
