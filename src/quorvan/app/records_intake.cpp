#include "quorvan/app/records_intake.hpp"

#include <cstring>
#include <stdexcept>
#include <string>

#include "quorvan/checked_values.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/round/round.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::app {

namespace {

bool is_score(const char* key) {
    return std::strcmp(key, "best_winning_score") == 0 || std::strcmp(key, "worst_losing_score") == 0;
}

long long last_title_level() { return static_cast<long long>(py::len(global("player_level_titles"))) - 1; }

}  // namespace

bool is_round_total(const py::handle& value) { return is_number_within(value, 0, round::kMostRoundTotal); }

bool is_usable_record_value(const RecordField& field, const py::handle& value) {
    if (is_score(field.key)) return is_round_total(value);
    if (std::strcmp(field.key, "current_title_level") == 0) return is_whole_number_within(value, 0, last_title_level());
    return is_whole_number_within(value, 0, kMaxRecordCount);
}

py::object usable_record_value(const py::dict& record, const RecordField& field) {
    if (record.contains(field.key)) {
        py::object value = record[field.key];
        if (is_usable_record_value(field, value)) return value;
    }
    return py::int_(field.fallback);
}

py::object usable_record_value(const py::dict& record, const char* key) {
    for (const RecordField& field : kRecordFields) {
        if (std::strcmp(field.key, key) == 0) return usable_record_value(record, field);
    }
    throw std::invalid_argument(std::string("no records field ") + key);
}

bool repair_records(py::dict& record) {
    bool changed = false;
    for (const RecordField& field : kRecordFields) {
        if (record.contains(field.key) && is_usable_record_value(field, record[field.key])) continue;
        toolkit::log_warning("The records' %s is missing or not usable; it takes its default.", field.key);
        record[field.key] = py::int_(field.fallback);
        changed = true;
    }
    return changed;
}

}  // namespace quorv::quorvan::app
