#include "savedata/file_logging.hpp"

#include "savedata/data_dir.hpp"
#include "toolkit/python_errors.hpp"

namespace quorv::savedata {

namespace {

using namespace pybind11::literals;

constexpr const char* kInitializedFormat = "logging initialized -> %s";
constexpr const char* kLineFormat = "%(asctime)s | %(levelname)s | %(name)s | %(filename)s:%(lineno)d | %(message)s";
constexpr const char* kTimeFormat = "%Y-%m-%d %H:%M:%S";
constexpr int kMaxBytes = 1000000;

// Kivy 2.3's FileHandler takes no path, so this raises there and the fallback runs.
bool attach_to_kivy(const py::str& log_text) {
    return toolkit::unless_python_error([&] {
               const py::module_ kivy_logger = py::module_::import("kivy.logger");
               const py::object logger = kivy_logger.attr("Logger");
               const py::object handler = kivy_logger.attr("FileHandler")(log_text, "a", "encoding"_a = "utf-8");
               logger.attr("addHandler")(handler);
               logger.attr("info")(kInitializedFormat, log_text);
               return py::none();
           })
        .has_value();
}

void attach_rotating_file(const py::object& log_path, const py::str& log_text) {
    const py::module_ logging = py::module_::import("logging");
    const py::object handler = py::module_::import("logging.handlers")
                                   .attr("RotatingFileHandler")(log_path, "maxBytes"_a = kMaxBytes,
                                                                "backupCount"_a = 1, "encoding"_a = "utf-8");
    handler.attr("setFormatter")(logging.attr("Formatter")(kLineFormat, kTimeFormat));
    const py::object root = logging.attr("getLogger")();
    root.attr("setLevel")(logging.attr("INFO"));
    root.attr("addHandler")(handler);
    root.attr("info")(kInitializedFormat, log_text);
}

// A FIFO would hold the start until something reads it, and a directory cannot be opened:
// the log goes only to a regular file, or to a new one.
bool cannot_hold_the_log(const py::object& log_path) {
    const py::module_ os_path = py::module_::import("os.path");
    return py::bool_(os_path.attr("lexists")(log_path)) && !py::bool_(os_path.attr("isfile")(log_path));
}

}  // namespace

void setup_file_logging() {
    ensure_dir(py::none());
    const py::object log_path = data_file_path("logfile.log");
    const py::str log_text(log_path);
    if (cannot_hold_the_log(log_path)) {
        py::module_::import("logging").attr("getLogger")("quorvan").attr("warning")(
            "%s is not a regular file: this run keeps no log file.", log_text);
        return;
    }
    if (attach_to_kivy(log_text)) return;
    attach_rotating_file(log_path, log_text);
}

}  // namespace quorv::savedata
