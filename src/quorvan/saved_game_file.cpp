/*
 * Keeps the former saved game beside the new one while a save is under way, so that the save can
 * be undone. keep_previous comes before the new file is written, and its result tells
 * put_previous_back how to undo; drop_previous ends a save that stands. If a file is still aside
 * later, settle_with compares the ids in both files with the server's to choose between them.
 */
#include "quorvan/saved_game_file.hpp"

#include <filesystem>

#include "core/localfile/aside_file.hpp"
#include "core/localfile/file_error.hpp"
#include "quorvan/module_state.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/python_paths.hpp"

namespace quorv::quorvan::saved_game {

namespace localfile = core::localfile;

namespace {

std::filesystem::path saved_path() { return toolkit::fs_path(import_name("QuorvCode.savedata", "game_state_path")()); }

// Stays in the saved game's own folder: "game.json" gives ".game.json.before".
std::filesystem::path aside_path() {
    const std::filesystem::path saved = saved_path();
    return saved.parent_path() / ("." + saved.filename().string() + ".before");
}

// The "game_state_id" of the record in `path`, none when it holds none.
py::object id_in(const std::filesystem::path& path) {
    py::object record = import_name("QuorvCode.savedata", "load_json")(toolkit::path_text(path), py::none());
    if (!py::isinstance<py::dict>(record)) return py::none();
    return record.attr("get")("game_state_id");
}

// A missing or empty id names no game, even when the server's id is empty too.
bool names(const py::object& id, const py::object& server_id) {
    return !id.is_none() && py::bool_(id) && id.equal(server_id);
}

// Only FileError becomes a log line and false; other exceptions, Python's included, pass through.
template <typename Step>
bool logged(const char* what, Step&& step) {
    try {
        step();
        return true;
    } catch (const localfile::FileError& error) {
        toolkit::log_error("%s: %s", what, error.what());
        return false;
    }
}

}  // namespace

Previous keep_previous() {
    // Stays NotKept when set_aside throws, which keeps a failure apart from None, where there was
    // no game to keep.
    Previous previous = Previous::NotKept;
    logged("The saved game before this save could not be kept aside", [&] {
        previous = localfile::set_aside(saved_path(), aside_path()) ? Previous::Kept : Previous::None;
    });
    return previous;
}

void drop_previous() {
    logged("The saved game before this save could not be removed", [] { localfile::drop_aside(aside_path()); });
}

void put_previous_back(Previous previous) {
    if (previous == Previous::Kept) {
        logged("The saved game could not be put back", [] { localfile::put_back(aside_path(), saved_path()); });
        return;
    }
    // Reached for None and NotKept alike: the file in place is removed, and one already absent is
    // no error.
    std::error_code error;
    std::filesystem::remove(saved_path(), error);
    if (error) toolkit::log_error("The saved game could not be removed: %s", error.message());
}

// A status that cannot be read counts as a file left, since its type is then not not_found.
bool aside_left() {
    std::error_code error;
    return std::filesystem::symlink_status(aside_path(), error).type() != std::filesystem::file_type::not_found;
}

// Returns true only when the aside file was put back. That needs the server to name the aside game
// and not the one in place; otherwise the file in place stays and the aside one is dropped.
bool settle_with(const py::object& server_id) {
    if (!aside_left()) return false;
    if (!names(id_in(saved_path()), server_id) && names(id_in(aside_path()), server_id)) {
        toolkit::log_warning("A save was cut short: the saved game the server names is put back.");
        return logged("The saved game could not be put back", [] { localfile::put_back(aside_path(), saved_path()); });
    }
    drop_previous();
    return false;
}

}  // namespace quorv::quorvan::saved_game
