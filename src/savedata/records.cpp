/*
 * Writes Python dicts as JSON files and reads them back. Saving goes from json.dumps through
 * atomic_write_bytes to the core file writer; loading reads the whole file, then decodes and
 * parses it, giving the caller's default for ordinary failures. Disk work runs with the GIL
 * released, so the Python calls stand before or after it. The settings functions add a conversion
 * of "music_file" on top.
 */
#include "savedata/records.hpp"

#include <string_view>

#include "core/localfile/atomic_write.hpp"
#include "core/localfile/read_file.hpp"
#include "savedata/data_dir.hpp"
#include "toolkit/python_paths.hpp"
#include "toolkit/python_errors.hpp"
#include "toolkit/released_gil.hpp"

namespace quorv::savedata {

namespace {

using toolkit::fs_path;
using toolkit::raise_os_error;

constexpr const char* kMusicFile = "music_file";

py::object json_module() { return py::module_::import("json"); }

std::string type_name(const py::handle& value) {
    return py::str(py::type::handle_of(value).attr("__name__")).cast<std::string>();
}

}  // namespace

void atomic_write_bytes(const py::object& dst, const py::object& data) {
    // The exact check refuses subclasses and bytearray, whose buffer could change while the GIL is
    // released.
    if (!PyBytes_CheckExact(data.ptr()))
        throw py::type_error("data must be bytes, not " + type_name(data));
    // Converted before the unlock, because fs_path calls Python.
    const std::filesystem::path target = fs_path(dst);
    // bytes are immutable and `data` holds a reference, so the view stays valid unlocked.
    const std::string_view bytes(PyBytes_AS_STRING(data.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(data.ptr())));
    try {
        // Destroyed during unwinding before the handler below runs, so raise_os_error has the GIL
        // again.
        toolkit::ReleasedGil unlocked;
        core::localfile::write_file_atomically(target, bytes);
    } catch (const core::localfile::FileError& error) {
        raise_os_error(error);
    }
}

void save_json(const py::object& data, const py::object& path) {
    if (!PyDict_CheckExact(data.ptr()))
        throw py::type_error("data must be a dict, not " + type_name(data));
    const py::str text = json_module().attr("dumps")(data);
    atomic_write_bytes(path, text.attr("encode")("utf-8"));
}

py::object load_json(const py::object& path, const py::object& default_value) {
    std::string content;
    try {
        // Inside the try, so that an unusable path object is handled like an unreadable file.
        const std::filesystem::path source = fs_path(path);
        toolkit::ReleasedGil unlocked;
        content = core::localfile::read_whole_file(source);
    } catch (const core::localfile::FileError&) {
        return default_value;
    } catch (py::error_already_set& error) {
        // Errors that is_ordinary_error does not accept go on to the caller instead of being
        // hidden behind the default.
        if (!toolkit::is_ordinary_error(error)) throw;
        return default_value;
    }
    // An empty result means that decoding or parsing failed.
    auto value = toolkit::unless_python_error([&] {
        const py::object text = py::bytes(content).attr("decode")("utf-8", "strict");
        return json_module().attr("loads")(text);
    });
    return value ? *value : default_value;
}

void save_params(const py::object& params) {
    // A record without "music_file" raises KeyError here, before anything is written.
    const py::object music_file = params[kMusicFile];
    params[kMusicFile] = py::str(music_file);
    save_json(params, data_file_path("params.dat"));
}

py::object load_params(const py::object& default_value) {
    py::object params = load_json(data_file_path("params.dat"), default_value);
    // Converts in place, so a default passed in by the caller is changed too.
    params[kMusicFile] = py::module_::import("pathlib").attr("Path")(params[kMusicFile]);
    return params;
}

}  // namespace quorv::savedata
