// TabloraApp: the application object and its life cycle.
#include "quorvan/app/app.hpp"
#include "quorvan/module_state.hpp"
#include "toolkit/class_builder.hpp"

namespace quorv::quorvan::app {

void register_app(py::module_&) {
    toolkit::ClassBuilder builder("TabloraApp", kModuleName, {global("App")});
    // Members: build, preload_sound, load_sounds_async, stop_sounds, initialize_game_screen,
    // load_gui_single, on_start, on_pause, on_resume, on_stop.
    bind_class(builder.build());
}

}  // namespace quorv::quorvan::app
