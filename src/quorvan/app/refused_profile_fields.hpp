#pragma once
// The profile fields (language, avatar, nickname) whose value on the server the settings
// could not take at the last profile sync. Such a field holds a local value for this
// device's display only: it never goes back over the server's own value, until the player
// chooses one. The names live in the module global _refused_profile_fields, emptied at each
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

// api_client.update_profile_settings(**fields) without the refused fields; no call when none
// is left. The call waits for the server; its result is not used.
void send_profile_fields(const py::object& api_client, const py::dict& fields);

}  // namespace quorv::quorvan::app
