/*
 * Turns expected Python failures into results the settings handlers can act on: store_params
 * returns false, and find_or_report shows a message and returns nothing. Errors of other kinds go
 * on to the caller.
 */
#include "quorvan/settings/settings_support.hpp"

#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popup_frame.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/python_errors.hpp"

namespace quorv::quorvan::settings {

bool store_params() {
    try {
        global("save_params")(global("params"));
        return true;
    } catch (py::error_already_set& error) {
        if (!toolkit::is_ordinary_error(error)) throw;
        toolkit::log_error("Saving the settings failed: %s", error.value());
        return false;
    }
}

std::optional<py::object> find_or_report(const py::object& path, const Bilingual& message) {
    try {
        py::object found = global("must_find")(path);
        // The toolkit's lookup remembers paths it found once, also after they are gone.
        if (import_name("os.path", "exists")(found).cast<bool>()) return found;
        toolkit::log_warning("Asset not found: %s is gone", found);
    } catch (py::error_already_set& error) {
        // Only a missing file is an expected outcome here; any other error is rethrown without a
        // message.
        if (!error.matches(PyExc_FileNotFoundError)) throw;
        toolkit::log_warning("%s", error.value());
    }
    // Reached in two ways: a remembered path that no longer exists, or a FileNotFoundError from
    // the lookup.
    show_message(localized(message));
    return std::nullopt;
}

double spacing(double share) { return share * popups::frame_spacing(); }

}  // namespace quorv::quorvan::settings
