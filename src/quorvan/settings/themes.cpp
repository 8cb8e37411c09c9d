// The two colour choices at run time: the main theme ("Dark" or "Light": window, texts on it,
// text fields) and the button theme (the widget kit's surfaces and texts). Each stores its
// colours in the module's variables, which widgets built later read, and recolours the table
// shown now. Neither writes the settings record: Apply Settings does.
#include "quorvan/handler_guard.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/settings/settings.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::settings {

namespace {

constexpr int kSeats = 4;

bool names_main_theme(const py::object& name) { return name.equal(py::str("Dark")) || name.equal(py::str("Light")); }

// The themed background of the running application; none when no application runs.
py::object root_layout() {
    py::object app = global("App").attr("get_running_app")();
    if (app.is_none() || !py::hasattr(app, "root_layout")) return py::none();
    return app.attr("root_layout");
}

void recolour_table_texts(const py::object& root) {
    py::object text_colour = global("window_text_color");
    root.attr("message_label").attr("color") = text_colour;
    if (py::hasattr(root, "game_menu")) {
        root.attr("game_menu").attr("set_menu_panel_color")(global("background_color"), global("theme_main"));
    }
    for (int seat = 0; seat < kSeats; ++seat) {
        for (const char* labels : {"player_name_label", "player_title_label", "player_host_label"}) {
            root.attr(labels)[py::int_(seat)].attr("color") = text_colour;
        }
    }
}

void on_theme_main_selected(const py::object&, const py::object& theme_main_name) {
    guarded("on_theme_main_selected", [&] {
        py::object background = root_layout();
        const bool empty = !py::bool_(theme_main_name);
        if (!empty && !names_main_theme(theme_main_name)) {
            toolkit::log_info("Theme_main selected: %s", theme_main_name);
            toolkit::log_warning("There are no colours for the main theme %s; the theme stays %s.", theme_main_name,
                                 global("theme_main"));
            return;
        }
        set_global("theme_main", theme_main_name);
        toolkit::log_info("Theme_main selected: %s", theme_main_name);
        if (empty) return;
        set_global("background_color", global("AppBackground").attr("clear_color")(theme_main_name));
        global("Window").attr("clearcolor") = global("background_color");
        set_global("window_text_color", global("window_text_color_both")[theme_main_name]);
        set_global("input_bg_color", global("input_bg_color_both")[theme_main_name]);
        set_global("input_text_color", global("input_text_color_both")[theme_main_name]);
        if (!background.is_none()) background.attr("set_theme")(theme_main_name);
        recolour_table_texts(table_widget());
    });
}

void on_theme_selected(const py::object&, const py::object& theme_name) {
    guarded("on_theme_selected", [&] {
        py::object root = table_widget();
        py::object theme = global("THEMES").attr("get")(theme_name);
        toolkit::log_info("Theme selected: %s, theme=%s", theme_name, theme);
        if (theme.is_none()) return;
        set_global("background_theme", theme_name);
        set_global("button_color", theme["button_bg"]);
        set_global("bn_text_color", theme["bn_text_color"]);
        recolour_kit_widgets(root);
    });
}

}  // namespace

void recolour_kit_widgets(const py::object& root) {
    py::object text_colour = global("bn_text_color");
    py::object surface = global("button_color");
    for (py::handle widget : root.attr("walk")()) {
        if (py::hasattr(widget, "set_text_color")) widget.attr("set_text_color")(text_colour);
        if (py::hasattr(widget, "set_bg_color")) widget.attr("set_bg_color")(surface);
    }
    // The second score display keeps its own red.
    root.attr("score_label_2").attr("set_text_color")(global("score_label_color"));
}

void define_themes(py::module_& m) {
    m.def("on_theme_main_selected", &on_theme_main_selected, py::arg("instance"), py::arg("theme_main_name"),
          "Switches the main colour theme (\"Dark\" or \"Light\") and recolours the table's texts.");
    m.def("on_theme_selected", &on_theme_selected, py::arg("instance"), py::arg("theme_name"),
          "Switches the button theme to an entry of THEMES and recolours the table's kit widgets.");
}

}  // namespace quorv::quorvan::settings
