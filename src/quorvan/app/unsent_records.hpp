#pragma once
// Records an upload could not deliver (a time-out, a 5xx, no network, a token still refused
// after its renewal). They are kept on the device for the account they belong to, encrypted as
// the tokens are, in one file that maps each account (the profile's user id, its e-mail
// without one) to its records; they are sent again by the account's next upload, sign-in or
// start, and never reach another account. The player is told once, when an account's records
// are first kept, that the progress will be sent later.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::app {

namespace py = pybind11;

// _UNSENT_RECORDS_PATH, in the data folder; _uploads_account, none.
void define_unsent_records(py::module_& m);

// The account the session's uploads belong to, from its profile; none once signed out.
void note_signed_in_account(const py::dict& profile);
void forget_signed_in_account();

// After an upload of `sent` for the session's account: kept when it did not arrive, and what
// was kept forgotten once one did (each upload carries every records field).
void after_upload(const py::dict& sent, bool delivered);

// At a sign-in of `profile`'s account: its kept records, when they hold more rounds than the
// profile, are sent, and the profile with them is what the records are taken from (a failed
// send keeps them for the next time); kept records the profile has caught up with are dropped.
py::dict with_kept_records(const py::object& api_client, const py::dict& profile);

// Whether records are still kept for `profile`'s account.
bool holds_kept_records(const py::dict& profile);

}  // namespace quorv::quorvan::app
