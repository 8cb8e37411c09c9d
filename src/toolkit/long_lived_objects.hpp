#pragma once
// Keeping the objects a program makes once and keeps for good out of the collector's full passes.
//
// A full collection walks every object the collector tracks. Once the game's table stands
// that is some hundred thousand (Kivy's classes and rules, the table's widgets and their
// bindings), and each full pass takes tens of milliseconds; whichever thread sets one off
// holds the GIL meanwhile, so the window stops drawing. The objects alive at such a moment live
// as long as the program does: moved to the collector's permanent generation (gc.freeze),
// they are no longer walked, and a full pass only looks at what came after. The online
// table's screen, made once and kept, is the second such moment.
#include <pybind11/pybind11.h>

namespace quorv::toolkit {

// The moments after which what is alive lives on.
enum class LastingSince {
    TableStands,        // the single-player table, at the start
    OnlineTableStands,  // the online table's screen, made the first time a table is entered
};

// What is left to collect before a set-aside: anything, or only what came since a full pass
// made a moment ago (collect_all_garbage), which the young generations hold.
enum class GarbageLeft { Any, YoungOnly };

// Collects what is garbage now, then sets every object still alive aside for good. Once per
// process and moment: a later call for the same moment does nothing, so objects made after it
// (another app of the same process, a popup) stay the collector's as usual.
void set_aside_lasting_objects(LastingSince moment, GarbageLeft left = GarbageLeft::Any);

// A full collection now (two passes when the first frees anything), in a frame that has room
// for it, ahead of a set-aside that follows soon with GarbageLeft::YoungOnly in a frame that
// has not.
void collect_all_garbage();

}  // namespace quorv::toolkit
