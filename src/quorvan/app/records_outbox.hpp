#pragma once
// The outbox every upload of records goes through (a counted round's, the first sign-in's guest
// records, a sign-out's, and the records kept from before): the records are written to the
// device first, the upload is sent from there, and the entry is removed only once the server
// took it. A quit, a kill or a crash at any moment leaves them on the device, for the account
// they belong to alone, and the account's next sign-in or start sends them.
//
// The device holds one entry an account (the profile's user id, its e-mail without one), in one
// file encrypted as the tokens are. Each upload carries every records field the account sends,
// as the values to hold, not as a change: the latest records replace the account's entry, the
// uploads go one after another on the account's lane, so an older entry never follows a newer
// one, and an entry sent twice (its answer lost) sets the same values again.
//
// Records the device cannot take (a full disk) are held in memory: the player is told so, and
// they are sent again while the game runs and the account stays signed in, and written out as
// soon as the device takes them.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::app {

namespace py = pybind11;

// _UNSENT_RECORDS_PATH, in the data folder; _uploads_account, none; nothing held in memory.
void define_records_outbox(py::module_& m);

// The account the session's uploads belong to, from its profile; none once signed out.
void note_signed_in_account(const py::dict& profile);
void forget_signed_in_account();

// The fields of player_records the account sends (records_to_send) become its entry: on the
// device, or in memory when the device cannot take them (logged, and the player told once).
// Nothing without a signed-in account or a field to send.
void keep_player_records();

// The upload of the session's account's entry, when it has one, through api_client: removed
// once the server took it, unless newer records replaced it meanwhile. What did not arrive
// stays, and the log and the player are told where: on the device, or in memory only, where
// it is sent again in a while. A session whose profile names no account sends its records
// as they are.
void send_kept_records(const py::object& api_client);

// keep_player_records, then send_kept_records: the upload of the records as they are now.
void send_records(const py::object& api_client);

// At a sign-in of `profile`'s account: its entry, unless the profile holds its rounds and its
// level and experience already, is sent, and the profile with it is what the records are taken
// from (an entry not delivered stays for the next time); an entry the profile has caught up
// with is removed.
py::dict with_kept_records(const py::object& api_client, const py::dict& profile);

// `profile`, the server's, as the session's account's records stand: its entry over it, unless
// the profile has caught up with it (the entry then goes). Sends nothing: the next upload
// carries them.
py::dict kept_records_over(const py::dict& profile);

// Whether an entry is still kept for `profile`'s account.
bool holds_kept_records(const py::dict& profile);

// Records held in memory only are written to the device when it takes them now. On a worker of
// its own that the exit waits for, as the quit leaves nothing else to keep them.
void keep_held_records_at_the_quit();

}  // namespace quorv::quorvan::app
