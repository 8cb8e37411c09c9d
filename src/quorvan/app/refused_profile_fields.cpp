/*
 * Keeps the names of refused fields in one module global and applies them to what leaves the
 * device. note_profile_field changes the set, send_profile_fields and records_to_send filter
 * through it, and own_nickname consults it before giving out the settings' nickname.
 * define_refused_profile_fields has to run first, since the others read the global as a set.
 */
#include "quorvan/app/refused_profile_fields.hpp"

#include "quorvan/app/records_intake.hpp"
#include "quorvan/checked_values.hpp"
#include "quorvan/module_state.hpp"

namespace quorv::quorvan::app {

namespace {

py::object refused_fields() { return global(kRefusedProfileFields); }

// Fills a new dict, so the caller's fields stay whole: with nickname refused, a nickname and an
// avatar come back as the avatar alone.
py::dict without_refused_fields(const py::dict& fields) {
    const py::object refused = refused_fields();
    py::dict sendable;
    for (auto [field, value] : fields) {
        if (!refused.contains(field)) sendable[field] = value;
    }
    return sendable;
}

}  // namespace

void define_refused_profile_fields(py::module_& m) { m.attr(kRefusedProfileFields) = py::frozenset(py::set()); }

// The set is rebound, never changed in place: a reader on another thread sees one or the other.
void note_profile_field(const char* field, bool refused) {
    py::set fields(refused_fields());
    if (refused) {
        fields.add(py::str(field));
    } else {
        // discard, unlike remove, raises nothing when the field was not in the set.
        fields.attr("discard")(field);
    }
    set_global(kRefusedProfileFields, py::frozenset(fields));
}

void forget_refused_profile_fields() { set_global(kRefusedProfileFields, py::frozenset(py::set())); }

py::object own_nickname() {
    py::object nickname = global("params").attr("get")("nickname");
    if (nickname.is_none()) return nickname;  // settings without one name the player by none
    if (!refused_fields().contains("nickname") && is_usable_nickname(nickname)) return nickname;
    return global("params_default")["nickname"];
}

void send_profile_fields(const py::object& api_client, const py::dict& fields) {
    const py::dict sendable = without_refused_fields(fields);
    if (py::len(sendable) == 0) return;
    api_client.attr("update_profile_settings")(**sendable);
}

py::dict records_to_send() { return without_refused_fields(records_fields_of(global("player_records"))); }

}  // namespace quorv::quorvan::app
