#pragma once
// The saved-game file, and the one of before a save, kept aside while the save waits for the
// server: the round saved before stays whole on the device until the new one is registered,
// and comes back by a rename, which needs no room on the disk. An aside still there at a later
// save or load was left by a save cut short (a quit, a crash, a full disk): the saved game the
// server names tells which of the two files is the one to keep.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::saved_game {

namespace py = pybind11;

enum class Previous { Kept, None, NotKept };

// Before a save writes the file: the file there now kept aside (NotKept, logged, when it cannot
// be, and the save then writes nothing).
Previous keep_previous();

// After the save: the new file registered, the one before goes; refused, it comes back (or,
// with none before, the new one goes). A failure is logged.
void drop_previous();
void put_previous_back(Previous previous);

// Whether a save cut short left an aside.
bool aside_left();

// The file that holds the round the server names (`server_id`) stays, the other goes; neither
// holding it, the saved-game file stays. Answers whether the aside came back in its place.
bool settle_with(const py::object& server_id);

}  // namespace quorv::quorvan::saved_game
