#include "quorvan/app/guest_records.hpp"

#include "quorvan/app/records_intake.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/tolerant_save.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::app {

py::object guest_records(const py::object& token_manager) {
    py::object path = global("PLAYER_RECORD_PATH");
    if (!import_name("os.path", "exists")(path).cast<bool>()) return py::none();
    py::object loaded = token_manager.attr("load_encrypted_local_json")(path);
    if (loaded.is_none() || !py::isinstance<py::dict>(loaded) || py::len(loaded) == 0) {
        // Nothing in it can ever be read as records: it starts again from the defaults.
        toolkit::log_warning("The records file holds no records; it is replaced by the default records.");
        save_or_warn("the records", [&] {
            token_manager.attr("save_encrypted_local_json")(deep_copy(global("player_records_default")), path);
        });
        return py::none();
    }
    const py::dict whole = py::reinterpret_borrow<py::dict>(loaded);
    py::dict record = records_fields_of(whole);
    const bool had_other_keys = py::len(record) != py::len(whole);
    if (repair_records(record) || had_other_keys) {
        save_or_warn("the records", [&] { token_manager.attr("save_encrypted_local_json")(record, path); });
    }
    return record;
}

void load_guest_records(const py::object& token_manager) {
    if (py::bool_(global("IS_LOGGED_IN"))) return;
    py::object record = guest_records(token_manager);
    if (!record.is_none()) set_global("player_records", record);
}

}  // namespace quorv::quorvan::app
