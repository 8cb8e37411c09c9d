/*
 * Tries to write the records and turns the outcome into None or a reason: a false result and an
 * ordinary Python error both count as failure. The first reason is logged and the player told;
 * later ones are dropped.
 */
#include "quorvan/local_records.hpp"

#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/texts.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/python_errors.hpp"

namespace quorv::quorvan {

namespace {

constexpr Bilingual kRecordsNotKept{"Your progress cannot be saved on this device.", "你的进度无法保存在本设备上。"};

// Set once the session's failure has been told.
constexpr const char* kToldGlobal = "_records_not_kept_told";

// Why the records could not be written, or None once they are.
py::object write_failure() {
    try {
        const py::object stored = global("token_manager").attr("save_encrypted_local_json")(
            global("player_records"), global("PLAYER_RECORD_PATH"));
        return py::bool_(stored) ? py::object(py::none()) : py::object(py::str("the store did not take them"));
    } catch (py::error_already_set& error) {
        if (!toolkit::is_ordinary_error(error)) throw;
        return error.value();
    }
}

}  // namespace

void store_records_locally() {
    const py::object failure = write_failure();
    // A success does not clear the flag, so fail, succeed, fail tells the player once.
    if (failure.is_none() || (has_global(kToldGlobal) && py::bool_(global(kToldGlobal)))) return;
    // Set before the telling, so an error raised while telling does not lead to a second notice.
    set_global(kToldGlobal, py::bool_(true));
    toolkit::log_warning("Could not store the player records locally. They are kept for this session only: %s",
                         failure);
    show_message(localized(kRecordsNotKept));
}

}  // namespace quorv::quorvan
