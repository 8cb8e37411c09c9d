#include "savedata/file_logging.hpp"

#include "core/localfile/log_file.hpp"
#include "savedata/data_dir.hpp"
#include "toolkit/class_builder.hpp"
#include "toolkit/python_errors.hpp"
#include "toolkit/python_paths.hpp"

namespace quorv::savedata {

namespace {

using namespace pybind11::literals;

constexpr const char* kInitializedFormat = "logging initialized -> %s";
constexpr const char* kLineFormat = "%(asctime)s | %(levelname)s | %(name)s | %(filename)s:%(lineno)d | %(message)s";
constexpr const char* kTimeFormat = "%Y-%m-%d %H:%M:%S";
constexpr int kMaxBytes = 1000000;

core::localfile::UniqueFd open_log(const py::handle& log_path) {
    try {
        return core::localfile::open_log_for_append(toolkit::fs_path(log_path));
    } catch (const core::localfile::FileError& error) {
        toolkit::raise_os_error(error);
    }
}

// LogFileHandler._open: the stream over the log opened without following a link, at the start
// and after every rotation.
py::object open_stream(const py::object& self) {
    core::localfile::UniqueFd fd = open_log(self.attr("baseFilename"));
    py::object stream = self.attr("_builtin_open")(fd.get(), self.attr("mode"), "encoding"_a = self.attr("encoding"),
                                                   "errors"_a = self.attr("errors"));
    static_cast<void>(fd.release());  // the stream closes it
    return stream;
}

// LogFileHandler.handleError. A record that could not be written (a full disk, a failed
// rotation) is lost, and the next record opens the file afresh. The standard handler would
// report it on stderr, which Kivy hands to the root logger and so back to this handler,
// record after record, until the recursion limit ends the caller. Other errors (a record
// that cannot be formatted) are reported as the standard handler reports them.
void handle_error(const py::object& self, const py::object& record) {
    const py::object error = py::module_::import("sys").attr("exc_info")()[py::int_(1)];
    const py::object stream = self.attr("stream");
    const bool stream_failed = py::isinstance(error, py::handle(PyExc_OSError)) ||
                               (!stream.is_none() && py::bool_(stream.attr("closed")));
    if (!stream_failed) {
        py::module_::import("logging").attr("Handler").attr("handleError")(self, record);
        return;
    }
    self.attr("stream") = py::none();
    if (!stream.is_none()) {
        // Closing flushes what the failed writes left buffered, which fails the same way.
        static_cast<void>(toolkit::unless_python_error([&] { return stream.attr("close")(); }));
    }
}

py::object rotating_file_handler() { return py::module_::import("logging.handlers").attr("RotatingFileHandler"); }

// The OSError that call() raised, or None when it did not.
template <typename Call>
py::object os_error_of(Call&& call) {
    try {
        call();
        return py::none();
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_OSError)) throw;
        return error.value();
    }
}

// LogFileHandler.doRollover. When the backup cannot be made (a directory at its name), the
// log begins anew where it is, so that it keeps its size and the records after the rotation,
// which would otherwise each fail the rotation again and be lost; one line says why. A log
// that cannot be emptied either (an append-only file) grows past its size for the rest of
// the run, with no rotation tried again.
void roll_over(const py::object& self) {
    const py::object failure = os_error_of([&] { rotating_file_handler().attr("doRollover")(self); });
    if (failure.is_none()) return;
    if (self.attr("stream").is_none()) self.attr("stream") = self.attr("_open")();
    const py::object kept_whole = os_error_of([&] { self.attr("stream").attr("truncate")(0); });
    const py::object logger = py::module_::import("logging").attr("getLogger")("quorvan");
    if (kept_whole.is_none()) {
        logger.attr("warning")("The log's backup cannot be made (%s): the log begins anew.", failure);
        return;
    }
    self.attr("maxBytes") = 0;  // the size is no longer checked
    logger.attr("warning")("The log's backup cannot be made (%s) nor the log emptied (%s): it grows past its size "
                           "for this run.",
                           failure, kept_whole);
}

// The fallback's size-rotating file handler, with the three methods above.
py::object log_file_handler_type() {
    static auto* type = new py::object(toolkit::ClassBuilder("LogFileHandler", kModuleName, {rotating_file_handler()})
                                           .method("_open", &open_stream, py::arg("self"))
                                           .method("handleError", &handle_error, py::arg("self"), py::arg("record"))
                                           .method("doRollover", &roll_over, py::arg("self"))
                                           .build());
    return *type;
}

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
    // A text UTF-8 cannot hold (a lone surrogate, as a path of undecodable bytes reads) is
    // written escaped instead of failing its line.
    const py::object handler = log_file_handler_type()(log_path, "maxBytes"_a = kMaxBytes, "backupCount"_a = 1,
                                                       "encoding"_a = "utf-8", "errors"_a = "backslashreplace");
    handler.attr("setFormatter")(logging.attr("Formatter")(kLineFormat, kTimeFormat));
    const py::object root = logging.attr("getLogger")();
    root.attr("setLevel")(logging.attr("INFO"));
    root.attr("addHandler")(handler);
    root.attr("info")(kInitializedFormat, log_text);
}

}  // namespace

void setup_file_logging() {
    ensure_dir(py::none());
    const py::object log_path = data_file_path("logfile.log");
    const py::str log_text(log_path);
    const py::object quorvan_logger = py::module_::import("logging").attr("getLogger")("quorvan");
    // A FIFO would hold the start until something reads it, and a directory cannot be opened:
    // the log goes only to a regular file, or to a new one.
    if (core::localfile::names_something_else(toolkit::fs_path(log_path))) {
        quorvan_logger.attr("warning")("%s is not a regular file: this run keeps no log file.", log_text);
        return;
    }
    // A link in the log's place gives way to a file of the log's own before either handler
    // opens the name. A log that cannot be opened (a read-only folder, an immutable file, a
    // folder that could not be made) is no reason to stop.
    try {
        open_log(log_path);
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_OSError)) throw;
        quorvan_logger.attr("warning")("%s cannot be opened (%s): this run keeps no log file.", log_text,
                                       error.value());
        return;
    }
    if (attach_to_kivy(log_text)) return;
    attach_rotating_file(log_path, log_text);
}

}  // namespace quorv::savedata
