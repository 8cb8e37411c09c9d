#pragma once
// The multiplayer screen built ahead of the first switch towards it, while the round reset's
// pulse runs, in frames that have nothing else to draw: its widgets are made in parts, a frame
// each, the next frame lays them out at the screen manager's size, the one after runs what
// they leave for later, and the one after that makes a full collector pass. The switch then
// only adds it, sets it aside from the collector's full passes and slides to it, so no frame
// both builds the screen and draws. The screen on its way is kept on the application object
// until the switch takes it. A change of language or window size between its steps begins it
// again. On the UI thread.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::table {

namespace py = pybind11;

// Begins the build at the next frame, unless `app` has its multiplayer screen or one is on
// its way.
void build_multi_player_screen_ahead(const py::object& app);

// Whether a screen begun ahead is still being built. From now on each of its steps runs at
// the next frame, whatever else that frame draws: the switch waits for it.
bool multi_player_screen_still_building(const py::object& app);

// The screen built ahead, taken off `app`, or None when there is none or it no longer fits
// (the language or the window's size changed since it was made).
py::object take_multi_player_screen(const py::object& app);

}  // namespace quorv::quorvan::table
