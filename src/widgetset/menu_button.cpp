// KivyMenu: a rounded button that opens a drop-down with one row per registered button,
// a new panel at every opening, one frame after the release. From the release on, the menu is
// a layer asked for (toolkit/openings.hpp): the back key meanwhile cancels it.
#include "toolkit/class_builder.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/metrics.hpp"
#include "toolkit/openings.hpp"
#include "toolkit/ui_thread.hpp"
#include "widgetset/class_declaration.hpp"
#include "widgetset/colour_functions.hpp"
#include "widgetset/input_menu_selectors.hpp"
#include "widgetset/panel_colours.hpp"
#include "widgetset/menu_press.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;

// Names the same two attributes that init_menu sets to None. Both colour setters and
// build_dropdown pass it on, so they work on the same pair.
const PendingPanelColours kPending{"_pending_dropdown_bg", "_pending_dropdown_border"};

void init_menu(py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
    // setdefault lets a caller's own size or size_hint win; otherwise the button is a square of 52
    // dp that layouts do not stretch.
    kwargs.attr("setdefault")("size", py::make_tuple(tk::dp(52), tk::dp(52)));
    kwargs.attr("setdefault")("size_hint", py::make_tuple(py::none(), py::none()));
    super_init(self, kwargs);
    self.attr("_source_buttons") = py::list();
    self.attr("_dropdown") = py::none();
    self.attr("_is_open") = false;
    self.attr("_open_ev") = py::none();
    self.attr("_asked_opening") = py::none();
    self.attr("_pending_dropdown_bg") = py::none();
    self.attr("_pending_dropdown_border") = py::none();
}

// Gives the widget's own list, not a copy, so appending to it or clearing it changes what the next
// opening shows.
py::list sources(const py::object& self) { return self.attr("_source_buttons"); }

// Rows appear in the order of registration and a repeated button is ignored. A panel already open
// is not updated, because rows are made in open_menu.
void register_button(py::object self, const py::object& button) {
    py::list registered = sources(self);
    if (!registered.contains(button)) registered.append(button);
}

void unregister_button(py::object self, const py::object& button) {
    // Python's list.remove raises on a missing entry, so an unknown button is checked for first
    // and ignored.
    py::list registered = sources(self);
    if (registered.contains(button)) registered.attr("remove")(button);
}

// Stops the scheduled open_menu and may be called when nothing is pending. It does not hold the
// later event for _do_open_menu; in that frame a cancelled opening is caught by take_asked_opening
// instead.
void cancel_pending_open(const py::object& self) {
    py::object pending = self.attr("_open_ev");
    if (!pending.is_none()) pending.attr("cancel")();
    self.attr("_open_ev") = py::none();
}

// The opening a release asked for: false when the back key cancelled it; ended now otherwise.
bool take_asked_opening(const py::object& self) {
    const py::object asked = self.attr("_asked_opening");
    // Cleared before the checks, so each asked opening is answered once and a second call finds
    // None.
    self.attr("_asked_opening") = py::none();
    // No release asked, as when code calls open_menu directly, so there is nothing to cancel and
    // the opening goes ahead.
    if (asked.is_none()) return true;
    if (!tk::opening_wanted(asked)) return false;
    tk::end_opening(asked);
    return true;
}

void on_release(py::object self) {
    show_menu_rest(self);
    // An earlier release that has not opened its menu yet is dropped here together with its asked
    // opening, so two quick releases leave a single one pending.
    cancel_pending_open(self);
    take_asked_opening(self);
    // One callable serves all menus, with the button bound in by bind_partial. It is never
    // deleted, so no Python reference is released after the interpreter has shut down.
    static auto* cancel = new py::object(py::cpp_function(&cancel_pending_open, py::name("cancel_menu_opening")));
    self.attr("_asked_opening") = tk::begin_opening(tk::bind_partial(*cancel, self));
    self.attr("_open_ev") = tk::schedule_once(self.attr("open_menu"), 0.0);
}

void build_dropdown(py::object self) {
    py::object old = self.attr("_dropdown");
    if (!old.is_none()) {
        // Unbound before the dismissal, so the old panel cannot reset _is_open and the button's
        // look while its successor is being built.
        old.attr("unbind")(py::arg("on_dismiss") = self.attr("_on_dismiss"));
        old.attr("dismiss")();
    }
    // Size, colours and font are read from the button now, so changes made since the last opening
    // show in the new panel.
    py::object panel = module_global("_MenuDropdown")(
        py::arg("item_width") = self.attr("width"), py::arg("item_height") = self.attr("height"),
        py::arg("text_color") = self.attr("text_color"), py::arg("background_color") = self.attr("bg_color_value"),
        py::arg("font_size") = self.attr("font_size"));
    self.attr("_dropdown") = panel;
    bind_each(panel, {{"on_dismiss", self.attr("_on_dismiss")}});
    apply_pending_panel_colours(self, kPending, panel);
}

// Works as a toggle: with the panel open it closes it, and the opening that the release asked for
// is ended because none will follow. Otherwise it builds and fills a panel and leaves the opening
// to the next frame.
void open_menu(py::object self, const py::args&) {
    if (py::bool_(self.attr("_is_open"))) {
        take_asked_opening(self);
        self.attr("_close_menu")();
        return;
    }
    self.attr("_build_dropdown")();
    self.attr("_dropdown").attr("rebuild")(self.attr("_source_buttons"));
    tk::schedule_once(self.attr("_do_open_menu"), 0.0);
}

void do_open_menu(py::object self, const py::args&) {
    // Comes before the other checks, so the asked opening is ended even when the panel cannot open
    // after all.
    if (!take_asked_opening(self)) return;
    py::object panel = self.attr("_dropdown");
    if (panel.is_none()) return;
    // The button may have left the screen since its release; the toolkit refuses to open there.
    if (self.attr("get_parent_window")().is_none()) return;
    panel.attr("open")(self);
    // Set only after open has returned; if it throws, the menu still counts as closed.
    self.attr("_is_open") = true;
}

// Bound to the panel's own event, so it runs however the panel was closed: by a row, by
// _close_menu or by a touch outside. The next release then opens the menu instead of closing it.
void on_dismiss(py::object self, const py::args&) {
    self.attr("_is_open") = false;
    self.attr("_refresh")();
    self.attr("_apply_bg")();
}

void set_panel_color(py::object self, const py::object& rgba, const py::object& theme) {
    set_themed_panel_colours(self, kPending, rgba, theme);
}

void set_panel_border_color(py::object self, const py::object& rgba) { set_panel_border_colour(self, kPending, rgba); }

}  // namespace

// RoundedButtonImg must already be in the module. The steps of opening call each other through
// these Python names, so a subclass can replace a single one.
void declare_menu_button(py::module_& m) {
    tk::ClassBuilder builder("KivyMenu", module_name(m), {m.attr("RoundedButtonImg")});
    // The dp values are worked out once, when the class is declared, not for each menu.
    builder.attribute("item_width", number_property(tk::dp(200)))
        .attribute("item_height", number_property(tk::dp(48)))
        .init(&init_menu)
        .method("register", &register_button, py::arg("self"), py::arg("button"))
        .method("unregister", &unregister_button, py::arg("self"), py::arg("button"))
        .method("clear_items", [](py::object self) { sources(self).attr("clear")(); })
        .accessor("items", [](py::object self) { return py::tuple(sources(self)); })
        .method("_build_dropdown", &build_dropdown)
        .staticmethod("_border_for_theme", &border_for_theme, py::arg("rgba"), py::arg("theme"))
        .method("set_menu_panel_color", &set_panel_color, py::arg("self"), py::arg("rgba"), py::arg("theme") = "dark")
        .method("set_menu_panel_border_color", &set_panel_border_color, py::arg("self"), py::arg("rgba"))
        .method("open_menu", &open_menu)
        .method("_do_open_menu", &do_open_menu)
        .method("_close_menu",
                [](py::object self) {
                    // _is_open is not touched here, since the dismissal reaches on_dismiss, which
                    // clears it.
                    py::object panel = self.attr("_dropdown");
                    if (!panel.is_none()) panel.attr("dismiss")();
                })
        .method("_on_dismiss", &on_dismiss)
        .method("on_press", [](py::object self) { show_menu_press(self); })
        .method("on_release", &on_release);
    m.attr("KivyMenu") = builder.build();
}

}  // namespace quorv::widgetset
