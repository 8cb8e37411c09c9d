/*
 * Exposes the savedata C++ functions to Python as one extension module. A table of file names
 * yields the path functions, and a helper yields save and load pairs that join a fixed file name
 * to save_json or load_json. The path is worked out when a function is called, not at import, and
 * the records pass through the same atomic write and tolerant read as the general JSON functions.
 */
#include <pybind11/pybind11.h>

#include "savedata/data_dir.hpp"
#include "savedata/file_logging.hpp"
#include "savedata/records.hpp"

namespace py = pybind11;
namespace sd = quorv::savedata;

namespace {

// The five files of the data directory, by path function name.
struct DataFile {
    const char* function;
    const char* file_name;
};
constexpr DataFile kDataFiles[] = {
    {"params_path", "params.dat"},
    {"game_state_path", "game_state_save.dat"},
    {"player_record_path", ".player_records.dat"},
    {"log_file_path", "logfile.log"},
    {"meta_data_path", "install_meta.dat"},
};

// save_<name>(record) and load_<name>(default=None) over one data file.
void def_record_pair(py::module_& m, const char* save_name, const char* save_arg, const char* load_name,
                     const char* file_name) {
    // Captures the pointer by value. That holds for the life of the module because the names
    // passed in are string literals.
    m.def(save_name, [file_name](const py::object& record) { sd::save_json(record, sd::data_file_path(file_name)); },
          py::arg(save_arg), "Save the record as JSON, replacing the file atomically.");
    m.def(load_name, [file_name](const py::object& default_value) {
              return sd::load_json(sd::data_file_path(file_name), default_value);
          },
          py::arg("default") = py::none(), "The saved record, or `default` when it cannot be read.");
}

}  // namespace

PYBIND11_MODULE(savedata, m) {
    m.doc() = "The user data directory, its JSON records and the log file.";
    // kivy must be importable here; an error from this import makes the import of savedata fail as
    // well.
    m.attr("platform") = py::module_::import("kivy.utils").attr("platform");
    m.attr("APP_AUTHOR") = sd::kAppAuthor;
    m.attr("_SAVEDIR") = py::none();

    m.def("user_base_dir", &sd::user_base_dir, py::arg("app_name"),
          "The user data directory for app_name on this platform; creates nothing.");
    m.def("ensure_dir", &sd::ensure_dir, py::arg("app_name") = py::none(),
          "The user data directory, chosen and created by the first call, then fixed.");
    for (const DataFile& file : kDataFiles) {
        // Copies the literal's pointer into the lambda, so the bound function does not depend on
        // the loop variable.
        m.def(file.function, [name = file.file_name] { return sd::data_file_path(name); },
              "The path of this file in the user data directory.");
    }
    m.def("_atomic_write_bytes", &sd::atomic_write_bytes, py::arg("dst"), py::arg("data"));
    m.def("save_json", &sd::save_json, py::arg("data"), py::arg("path"),
          "Save a dict as one line of JSON, replacing the file atomically.");
    m.def("load_json", &sd::load_json, py::arg("path"), py::arg("default") = py::none(),
          "The JSON value in the file, or `default` itself when it cannot be read.");
    // These two skip def_record_pair because "music_file" changes between path object and text on
    // the way, which the generic pair would not do.
    m.def("save_params", &sd::save_params, py::arg("params"));
    m.def("load_params", &sd::load_params, py::arg("default") = py::none());
    // For example, this line makes save_install_meta(meta) and load_install_meta(default=None),
    // both over install_meta.dat.
    def_record_pair(m, "save_install_meta", "meta", "load_install_meta", "install_meta.dat");
    def_record_pair(m, "save_game_state", "state", "load_game_state", "game_state_save.dat");
    m.def("setup_file_logging", &sd::setup_file_logging, "Attach the log file to the logging system.");
}
