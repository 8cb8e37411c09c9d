// MultiPlayerScreen: the online table with its start, leave, chat and mute buttons, built at
// once or in parts over several calls.
#include <memory>

#include "quorvan/module_state.hpp"
#include "quorvan/screens/button_bindings.hpp"
#include "quorvan/screens/screen_controls.hpp"
#include "quorvan/screens/screens.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/class_builder.hpp"

namespace quorv::quorvan::screens {

namespace {

// The build's parts, in order, each of about the same cost.
void build_records_and_status(TableBuild& table, const py::object&) {
    table.build_records_widgets();
    table.create_seat_lists();
    table.build_status_boxes();
}

void build_top(TableBuild& table, const py::object&) {
    table.build_top_seat();
    table.build_top_bar({}, build_multi_player_command_boxes(table));
}

void build_middle(TableBuild& table, const py::object&) { table.build_table_middle(); }

void build_foot(TableBuild& table, const py::object&) { table.build_table_foot(); }

void finish(TableBuild& table, const py::object& self) {
    set_multi_player_translatable_widgets(table);
    bind_buttons(table.root(), multi_player_bindings());
    self.attr("root") = table.root();
    self.attr("add_widget")(table.root());
}

using Part = void (*)(TableBuild&, const py::object&);
constexpr Part kParts[] = {&build_records_and_status, &build_top, &build_middle, &build_foot, &finish};
constexpr int kPartCount = sizeof(kParts) / sizeof(kParts[0]);

// On the screen while it is built in parts: the table's build and the parts done.
constexpr const char* kRestOfBuild = "_rest_of_build";

bool next_build_in_parts = false;  // the next screen made leaves its later parts for later

void build(py::object self, py::dict kwargs, const toolkit::SuperInit& super_init) {
    const bool in_parts = next_build_in_parts;
    next_build_in_parts = false;
    super_init(self, kwargs);
    auto table = std::make_unique<TableBuild>(game_screen()(), kMultiPlayerTable);
    if (!in_parts) {
        for (Part part : kParts) part(*table, self);
        return;
    }
    kParts[0](*table, self);
    py::kwargs fields;
    fields["table"] = py::capsule(table.release(), [](void* made) { delete static_cast<TableBuild*>(made); });
    fields["done"] = 1;
    py::setattr(self, kRestOfBuild, toolkit::make_state(fields));
}

}  // namespace

py::object begin_multi_player_screen(const py::object& name) {
    next_build_in_parts = true;
    try {
        py::object screen = global("MultiPlayerScreen")(py::arg("name") = name);
        next_build_in_parts = false;
        return screen;
    } catch (...) {
        next_build_in_parts = false;
        throw;
    }
}

bool build_more_of(const py::object& screen) {
    py::object rest = py::getattr(screen, kRestOfBuild, py::none());
    if (rest.is_none()) return false;
    const int done = rest.attr("done").cast<int>();
    auto* table = static_cast<TableBuild*>(py::capsule(rest.attr("table")).get_pointer());
    rest.attr("done") = done + 1;
    if (done + 1 == kPartCount) py::delattr(screen, kRestOfBuild);
    kParts[done](*table, screen);
    return done + 1 < kPartCount;
}

void declare_multi_player_screen(py::module_&) {
    toolkit::ClassBuilder builder("MultiPlayerScreen", kModuleName, {global("Screen")});
    builder.init(&build);
    bind_class(builder.build());
}

}  // namespace quorv::quorvan::screens
