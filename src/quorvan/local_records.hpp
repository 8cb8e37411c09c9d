#pragma once
// The player records kept in their encrypted file on this device.
#include <pybind11/pybind11.h>

namespace quorv::quorvan {

// Writes player_records to PLAYER_RECORD_PATH. A file that cannot take them (a folder in its
// place, a full disk) leaves the records standing for the session: the log says why and the
// table's message line tells the player, once a session each.
void store_records_locally();

}  // namespace quorv::quorvan
