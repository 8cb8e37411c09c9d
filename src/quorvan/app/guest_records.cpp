#include "quorvan/app/guest_records.hpp"

#include "quorvan/app/records_intake.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/tolerant_save.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::app {

namespace {

// The path and os.stat's device, inode, modification time and size of what is there; none when
// nothing is.
py::object identity_of(const py::object& path) {
    try {
        const py::object seen = import_name("os", "stat")(path);
        return py::make_tuple(path, seen.attr("st_dev"), seen.attr("st_ino"), seen.attr("st_mtime_ns"),
                              seen.attr("st_size"));
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_OSError)) throw;
        return py::none();
    }
}

// What was at the records' path when it gave no records and could not be replaced (a folder in
// its place, a key that cannot be read): read again as it is, it fails again, and says so again.
py::object& unreplaced_records_file() {
    static auto* identity = new py::object(py::none());  // never destroyed: it holds Python objects
    return *identity;
}

}  // namespace

py::object guest_records(const py::object& token_manager) {
    py::object path = global("PLAYER_RECORD_PATH");
    if (!import_name("os.path", "exists")(path).cast<bool>()) return py::none();
    const py::object identity = identity_of(path);
    if (!identity.is_none() && identity.equal(unreplaced_records_file())) return py::none();
    py::object loaded = token_manager.attr("load_encrypted_local_json")(path);
    if (loaded.is_none() || !py::isinstance<py::dict>(loaded) || py::len(loaded) == 0) {
        // Nothing in it can ever be read as records: it starts again from the defaults.
        toolkit::log_warning("The records file holds no records; it is replaced by the default records.");
        const bool replaced = save_or_warn("the records", [&] {
            token_manager.attr("save_encrypted_local_json")(deep_copy(global("player_records_default")), path);
        });
        unreplaced_records_file() = replaced ? py::object(py::none()) : identity_of(path);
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
