// Steps 6 to 8: the asset lookup, the user data folder with the log file, and the marker
// line that starts each run's log.
#include <filesystem>

#include "core/localfile/log_file.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/startup/steps.hpp"
#include "toolkit/python_paths.hpp"

namespace quorv::quorvan::startup {

void init_assets(py::module_& m) {
    take_names(m, "QuorvCode.resfinder", {"init_kivy_resources", "must_find", "join", "_BASE"});
    global("init_kivy_resources")(global("APP_NAME"));
}

// The first ensure_dir call fixes the data folder for the whole process.
void init_user_data_and_logging(py::module_& m) {
    take_names(m, "QuorvCode.savedata",
         {"ensure_dir", "setup_file_logging", "save_params", "load_params", "save_install_meta", "load_install_meta",
          "save_game_state", "load_game_state", "params_path", "log_file_path", "meta_data_path",
          "player_record_path"});
    global("ensure_dir")(global("APP_NAME"));
    global("setup_file_logging")();
    m.attr("LOG_FILE") = global("log_file_path")();
    m.attr("META_FILE") = global("meta_data_path")();
    m.attr("PLAYER_RECORD_PATH") = global("player_record_path")();
}

// Empties the log of the last run; the handler appends, so later records follow the marker.
// Only a regular file is opened, never through a link, and a FIFO in its place would not hold
// the start. A marker that cannot be written (a full disk) is lost like any log line.
void write_log_marker(py::module_&) {
    const std::filesystem::path log_file = toolkit::fs_path(global("LOG_FILE"));
    try {
        core::localfile::restart_log(log_file, "--- Starting the game GUI ---\n");
    } catch (const core::localfile::FileError& error) {
        toolkit::raise_os_error(error);
    }
}

}  // namespace quorv::quorvan::startup
