// The save command: the round in progress goes to the saved-game file on the device, then to
// the server's saved-game slot. One snapshot of the round serves the checks, the file and the
// server, and the server registers only a round the file holds: a file that cannot be written
// sends nothing, and a registration the server refuses (or whose answer is lost while the
// server still names the round before) puts the file back as it was, so the two never name
// different rounds. The connection check, the file and the registration run on
// the account's worker (account_calls.hpp), one save at a time.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "core/localfile/atomic_write.hpp"
#include "core/localfile/file_error.hpp"
#include "core/localfile/read_file.hpp"

#include "quorvan/account_calls.hpp"
#include "quorvan/handler_guard.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popup_frame.hpp"
#include "quorvan/popups/server_request.hpp"
#include "quorvan/settings/settings.hpp"
#include "quorvan/settings/settings_texts.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/python_errors.hpp"
#include "toolkit/python_paths.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::settings {

namespace {

constexpr double kPopupDelay = 0.1;
constexpr py::ssize_t kTooFewCardsToSave = 8;
constexpr long kScoreCap = 200;

// The warning popup with the save's title, opened a moment after the press: a layer asked for
// meanwhile (popup_frame.hpp).
void warn_later(const Bilingual& message) {
    py::tuple texts = py::make_tuple(localized(texts::kSaveTitle), localized(message));
    popups::open_after(kPopupDelay, toolkit::method_call(module(), "open_warning_popup", texts));
}

// The record's "game_state_id", none when it is missing or empty.
py::object saved_game_id(const py::object& state) {
    py::object id = state.attr("get")("game_state_id");
    if (id.is_none() || !py::bool_(id)) return py::none();
    return id;
}

// The attacking team's points when the record was taken: what its seats had won by then. The
// running total can be a trick ahead of the record (the table pauses after each trick before
// the next record is taken), and a load would count that trick twice.
long recorded_attack_points(const py::object& state) {
    py::object scores = state["saved_scores"];
    long points = 0;
    for (py::handle seat : state["saved_teams"][py::int_(1)]) points += scores[seat].cast<long>();
    return points;
}

// What the worker's part of a save came to.
enum class Registered { Offline, Unwritten, Refused, Taken };

namespace localfile = core::localfile;

std::filesystem::path saved_game_path() {
    return toolkit::fs_path(import_name("QuorvCode.savedata", "game_state_path")());
}

// The saved-game file's bytes before this save, none when there is no usable file.
std::optional<std::string> saved_game_bytes() {
    try {
        return localfile::read_whole_file(saved_game_path());
    } catch (const localfile::FileError&) {
        return std::nullopt;
    }
}

// False (logged) when the file could not be written.
bool write_locally(const py::object& state) {
    try {
        global("save_game_state")(state);
        return true;
    } catch (py::error_already_set& error) {
        if (!toolkit::is_ordinary_error(error)) throw;
        toolkit::log_error("Writing the saved game failed: %s", error.value());
        return false;
    }
}

// The file as it was before a save the server did not register; without a usable file before,
// none.
void put_back(const std::optional<std::string>& previous) {
    const std::filesystem::path path = saved_game_path();
    try {
        if (previous) {
            localfile::write_file_atomically(path, *previous);
        } else {
            std::filesystem::remove(path);
        }
    } catch (const std::exception& error) {
        toolkit::log_error("The saved game could not be put back: %s", error.what());
    }
}

// Whether the server's saved game is `id`: a registration whose answer was lost (timed out,
// cut) may still have been taken, and the file then stays as the server names it.
bool server_holds(const py::object& id) {
    if (id.is_none()) return false;
    py::object held = global("api_client").attr("get_game_state")();
    return py::isinstance<py::dict>(held) && held.attr("get")("game_state_id").equal(id);
}

// On the worker: the connection check, the file, then the round registered with the server.
py::int_ save_on_worker(const py::object& state) {
    if (!py::bool_(global("is_connected")())) return py::int_(static_cast<int>(Registered::Offline));
    toolkit::log_info("Saving game state locally");
    const std::optional<std::string> previous = saved_game_bytes();
    if (!write_locally(state)) return py::int_(static_cast<int>(Registered::Unwritten));
    const long capped = std::min(recorded_attack_points(state), kScoreCap);
    py::object profile = global("api_client").attr("update_game_state")(
        py::arg("game_state_id") = saved_game_id(state), py::arg("load_count") = 0,
        py::arg("game_state_total_score") = capped);
    if (profile.is_none() && !server_holds(saved_game_id(state))) {
        toolkit::log_warning("The server did not register the saved game; the saved-game file is put back as it was.");
        put_back(previous);
        return py::int_(static_cast<int>(Registered::Refused));
    }
    return py::int_(static_cast<int>(Registered::Taken));
}

// On the UI thread: what the player is told.
void finish_save(const py::int_& outcome) {
    guarded("save_game_state_local", [&] {
        const auto registered = static_cast<Registered>(outcome.cast<int>());
        if (registered == Registered::Offline) return warn_later(texts::kNoNetwork);
        if (registered != Registered::Taken) warn_later(texts::kSaveFailed);
    });
}

void save_failed(const py::object&) { warn_later(texts::kSaveFailed); }

void save_game_state_local(const py::object&) {
    guarded("save_game_state_local", [] {
        // The game thread replaces the record before each trick: this press works on one.
        py::object state = screen_attr("game_state");
        if (state.is_none()) {
            toolkit::log_warning("No game state to save.");
            warn_later(texts::kNoGameState);
            return;
        }
        py::object player = screen_attr("human_player");
        py::object hand = player.is_none() ? py::object(py::none()) : py::object(player.attr("hand"));
        if (hand.is_none()) {
            warn_later(texts::kNoGameState);
            return;
        }
        if (py::len(hand) <= kTooFewCardsToSave) {
            warn_later(texts::kRoundAlmostDone);
            return;
        }
        // A press while a save is on its way saves nothing more.
        const py::object table = table_widget();
        popups::request_once(table.is_none() ? toolkit::make_state() : table,
                             {"The save", toolkit::bind_partial(py::cpp_function(&save_on_worker), state),
                              py::cpp_function(&finish_save),
                              py::cpp_function(&save_failed), account_lane()},
                             "_save_on_its_way");
    });
}

}  // namespace

void define_game_save(py::module_& m) {
    m.def("save_game_state_local", &save_game_state_local, py::arg("instance"),
          "Saves the round in progress on the server and in the saved-game file.");
}

}  // namespace quorv::quorvan::settings
