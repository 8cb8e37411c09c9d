#pragma once
// The profile fields whose value on the server the sync could not take at the last profile
// sync: the settings' language, avatar and nickname, and the fields of the records (a value
// the records refuse, one the profile lacks, and what a round works out from a refused level
// or experience). Such a field holds a local value for this device's display only: it never
// goes back over the server's own value, until the player chooses one or a later sync takes
// the server's. The names live in the module global _refused_profile_fields, emptied at each
// sign-out.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::app {

namespace py = pybind11;

inline constexpr const char* kRefusedProfileFields = "_refused_profile_fields";

// Binds the empty set; before anything reads it.
void define_refused_profile_fields(py::module_& m);

// Notes whether the server's value of `field` was refused; a value taken or chosen is the
// account's own again.
void note_profile_field(const char* field, bool refused);

void forget_refused_profile_fields();

// The nickname that names the player to the server and to other players (a table message, a
// declined invitation, a join request, a referral, a round's state): the settings' nickname
// when it is this account's own and usable, none when the settings hold none, the default
// nickname otherwise, never a local value kept over a refused one, which may be another
// account's.
py::object own_nickname();

// api_client.update_profile_settings(**fields) without the refused fields; no call when none
// is left. The call waits for the server; its result is not used.
void send_profile_fields(const py::object& api_client, const py::dict& fields);

// The fields of player_records that are not refused, and no other key the record holds: what
// an upload of the records sends (records_outbox.hpp).
py::dict records_to_send();

}  // namespace quorv::quorvan::app
