// Steps 6 to 8: the asset lookup, the user data folder with the log file, and the marker
// line that starts each run's log, followed by what the log must know of the folder.
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "core/localfile/log_file.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/startup/steps.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/python_paths.hpp"

namespace quorv::quorvan::startup {

void init_assets(py::module_& m) {
    take_names(m, "QuorvCode.resfinder", {"init_kivy_resources", "must_find", "join", "_BASE"});
    global("init_kivy_resources")(global("APP_NAME"));
}

// The first ensure_dir call fixes the data folder for the whole process. A folder that cannot
// be made (a file or a read-only file system in the way, a name too long) keeps its place all
// the same: the game plays without saving, each save failing on its own, and
// check_data_folder says so once the log has begun. A second copy of the game ends here,
// before the log.
void init_user_data_and_logging(py::module_& m) {
    take_names(m, "QuorvCode.savedata",
         {"ensure_dir", "setup_file_logging", "save_params", "load_params", "save_install_meta", "load_install_meta",
          "save_game_state", "load_game_state", "params_path", "log_file_path", "meta_data_path",
          "player_record_path"});
    try {
        global("ensure_dir")(global("APP_NAME"));
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_OSError)) throw;
    }
    keep_to_one_copy(global("ensure_dir")());
    global("setup_file_logging")();
    m.attr("LOG_FILE") = global("log_file_path")();
    m.attr("META_FILE") = global("meta_data_path")();
    m.attr("PLAYER_RECORD_PATH") = global("player_record_path")();
}

// Empties the log of the last run; the handler appends, so later records follow the marker.
// Only a regular file is opened, never through a link, and a FIFO in its place would not hold
// the start. A marker that cannot be written (a full disk, a read-only file) is lost like any
// log line.
void write_log_marker(py::module_&) {
    core::localfile::restart_log(toolkit::fs_path(global("LOG_FILE")), "--- Starting the game GUI ---\n");
}

// After the marker, so that the line stays in the log.
void check_data_folder(py::module_&) {
    const py::object folder = global("ensure_dir")();
    if (::access(toolkit::fs_path(folder).c_str(), W_OK | X_OK) == 0) return;
    const int error_number = errno;
    const py::object error = import_name("builtins", "OSError")(error_number, import_name("os", "strerror")(error_number),
                                                                py::str(folder));
    toolkit::log_warning("The data folder cannot be written (%s): this run plays without saving.", error);
}

}  // namespace quorv::quorvan::startup
