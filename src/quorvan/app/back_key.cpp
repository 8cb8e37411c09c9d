// Esc and the phone's back key. One handler on the window, bound by build, takes the key before
// the popups' own handlers and a focused text field's keyboard, and closes the layer on top: the
// topmost popup or drop-down, else the tour, else the friends panel. With nothing open the key
// goes on to the window (which ends the application on the desktop and sends it to the
// background on Android), except while a single-player round runs or the player sits at an
// online table: there it does nothing.
#include "quorvan/app/app_members.hpp"
#include "quorvan/dashboard/dashboard.hpp"
#include "quorvan/handler_guard.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popup_frame.hpp"
#include "quorvan/round/round_control.hpp"

namespace quorv::quorvan::app {

namespace {

constexpr int kEscape = 27;
constexpr int kOldBackKey = 1001;  // the back key of the older Android windows

bool is_back_key(const py::object& key) {
    return key.equal(py::int_(kEscape)) || key.equal(py::int_(kOldBackKey));
}

// The popup or drop-down drawn on top (the window's first child is the last one added), or None.
py::object top_popup(const py::object& window) {
    const py::tuple kinds = py::make_tuple(import_name("kivy.uix.modalview", "ModalView"),
                                           import_name("kivy.uix.dropdown", "DropDown"));
    for (py::handle child : window.attr("children")) {
        if (py::isinstance(child, kinds)) return py::reinterpret_borrow<py::object>(child);
    }
    return py::none();
}

// A popup that a touch outside closes is closed as the toolkit closes it; any other only as
// its own closing button would, while that button is enabled.
void close_popup(const py::object& popup) {
    if (py::bool_(popup.attr("auto_dismiss")) || popups::has_enabled_closing_button(popup)) {
        popup.attr("dismiss")();
    }
}

// The tour ends as its Skip button ends it.
bool skip_tour(const py::object& app) {
    const py::object overlay = py::getattr(app, "tour_overlay", py::none());
    if (overlay.is_none() || !py::bool_(overlay.attr("visible"))) return false;
    overlay.attr("_handle_skip")(overlay.attr("btn_skip"));
    return true;
}

// True when the key closed a layer, or was spent on one that stays.
bool close_top_layer(const py::object& window, const py::object& app) {
    const py::object popup = top_popup(window);
    if (!popup.is_none()) {
        close_popup(popup);
        return true;
    }
    return skip_tour(app) || dashboard::close_friends_panel();
}

// Ending the application now would end a round in progress, or leave an online table.
bool would_end_play() {
    if (!global("table_ws").is_none()) return true;
    return round::current_round_alive() && !py::bool_(global("is_game_over"));
}

// Window.on_key_down(window, key, scancode, codepoint, modifiers): true takes the key.
bool on_back_key(const py::object& window, const py::object& key, const py::args&) {
    if (!is_back_key(key)) return false;
    const py::object app = import_name("kivy.app", "App").attr("get_running_app")();
    if (app.is_none()) return false;
    bool taken = true;  // a failed close does not let the key end the application
    guarded("The back key", [&] { taken = close_top_layer(window, app) || would_end_play(); });
    return taken;
}

}  // namespace

void take_back_key(const py::object& window) {
    static auto* handler = new py::object(py::cpp_function(&on_back_key, py::name("on_back_key")));
    // Bound once per window, before any popup binds its own.
    window.attr("funbind")("on_key_down", *handler);
    window.attr("fbind")("on_key_down", *handler);
}

}  // namespace quorv::quorvan::app
