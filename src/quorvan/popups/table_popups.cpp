#include "quorvan/popups/table_popups.hpp"

#include "quorvan/module_state.hpp"

namespace quorv::quorvan::popups {

namespace {

// Held weakly: a popup closed otherwise is collected as before.
py::object& table_popups() {
    static auto* popups = new py::object(import_name("weakref", "WeakSet")());  // never destroyed
    return *popups;
}

}  // namespace

void close_with_table(const py::object& popup) { table_popups().attr("add")(popup); }

void close_table_popups() {
    py::list open(table_popups());
    table_popups().attr("clear")();
    for (py::handle popup : open) popup.attr("dismiss")();
}

}  // namespace quorv::quorvan::popups
