#pragma once
// Keeping the objects a program makes once, at its start, out of the collector's full passes.
//
// A full collection walks every object the collector tracks. Once the game's table stands
// that is some hundred thousand (Kivy's classes and rules, the table's widgets and their
// bindings), and each full pass takes tens of milliseconds; whichever thread sets one off
// holds the GIL meanwhile, so the window stops drawing. The objects alive at that moment live
// as long as the program does: moved to the collector's permanent generation (gc.freeze),
// they are no longer walked, and a full pass only looks at what came after.
#include <pybind11/pybind11.h>

namespace quorv::toolkit {

// Collects what is garbage now, then sets every object still alive aside for good. Once per
// process: the later calls do nothing, so objects made after the first one (another app of
// the same process, a popup) stay the collector's as usual.
void set_aside_start_up_objects();

}  // namespace quorv::toolkit
