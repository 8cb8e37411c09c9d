// Steps 1 to 5: standard facilities, constants, the toolkit's environment, the layout
// module and the audio driver check. Nothing here loads Kivy's core.
#include "quorvan/module_state.hpp"
#include "quorvan/startup/steps.hpp"

namespace quorv::quorvan::startup {

namespace {

py::object environ() { return import_name("os", "environ"); }

}  // namespace

void bind_standard_facilities(py::module_& m) {
    take_names(m, "pathlib", {"Path"});
    m.attr("os") = py::module_::import("os");
    take_names(m, "importlib", {"import_module"});
    m.attr("time") = py::module_::import("time");
    m.attr("json") = py::module_::import("json");
    m.attr("math") = py::module_::import("math");
    m.attr("uuid") = py::module_::import("uuid");
    take_names(m, "datetime", {"datetime", "timezone", "timedelta"});
}

void set_constants(py::module_& m) {
    m.attr("APP_NAME") = "Quorvan";
    m.attr("DEBUG") = false;
    m.attr("NUM_DECKS") = 2;
    m.attr("NUM_DEAL_ROUNDS") = 25;
    m.attr("num_rounds_played") = 0;
    m.attr("register_reminder_count") = 0;
    m.attr("REGISTER_REMINDER_ROUNDS") = 4;
    m.attr("MAX_SKIPPED_REWARDED_AD") = 3;
    m.attr("skipped_rewarded_ad") = 0;
    m.attr("LOGIN_REMINDER_LEVEL") = 10;
}

// Kivy reads these from os.environ when it is first imported, so they replace whatever
// the parent process passed. Kivy keeps no folder or config file of its own: it would make
// ~/.kivy (and fail the start where the home cannot take it) and write config.ini by name,
// through a link planted there, after reading it, which a FIFO there would hold. The game
// sets what it needs of Kivy's configuration while it starts, and KCFG_ variables still apply.
//
// An empty or relative HOME counts as unset, for Kivy, the data folder and the key files
// alike: every home lookup of the process then gives the account's own home, not the file
// system's root or a folder of wherever the game was started.
void set_toolkit_environment(py::module_&) {
    py::object env = environ();
    py::object home = env.attr("get")("HOME");
    if (!home.is_none() && !import_name("os.path", "isabs")(home).cast<bool>()) env.attr("pop")("HOME");
    env["KIVY_LOG_LEVEL"] = py::cast<bool>(global("DEBUG")) ? "debug" : "warning";
    env["KIVY_NO_FILELOG"] = "1";
    env["KIVY_NO_CONSOLELOG"] = "1";
    env["KIVY_NO_CONFIG"] = "1";
    env["KIVY_IMAGE"] = "sdl2";
}

void apply_layout_module(py::module_&) {
    py::object layoutboot;
    try {
        // from QuorvCode import layoutboot
        py::object package = import_name("builtins", "__import__")("QuorvCode", py::none(), py::none(),
                                                                  py::make_tuple("layoutboot"));
        layoutboot = package.attr("layoutboot");
    } catch (py::error_already_set&) {
        layoutboot = import_name("importlib", "import_module")("QuorvCode.layoutboot");
    }
    layoutboot.attr("apply")();
}

// Read after the layout module, which may set the driver itself.
void check_audio_driver(py::module_& m) {
    py::object sdl_audio = environ().attr("get")("SDL_AUDIODRIVER");
    m.attr("sdl_audio") = sdl_audio;
    m.attr("NO_AUDIO_DRIVER") = sdl_audio.equal(py::str("dummy"));
}

}  // namespace quorv::quorvan::startup
