// Step 23: the suit and card pictures, the window's resize handler, the debounced binder
// and the display sizes that follow the device profile.
#include "quorvan/module_state.hpp"
#include "quorvan/pending_areas.hpp"
#include "quorvan/startup/steps.hpp"

namespace quorv::quorvan::startup {

namespace {

constexpr double kRefreshDelay = 0.1;

void set_suit_tables(py::module_& m) {
    py::dict icons;
    icons["♠"] = "spade.png";
    icons["♥"] = "heart.png";
    icons["♣"] = "club.png";
    icons["♦"] = "diamond.png";
    icons["BJ"] = "BJ2.png";
    icons["RJ"] = "RJ2.png";
    icons[py::none()] = "empty.png";
    m.attr("suit_icons") = icons;
    py::dict index;
    index["♠"] = 1;
    index["♥"] = 2;
    index["♣"] = 3;
    index["♦"] = 4;
    m.attr("suit_index") = index;
    m.attr("suit_and_jokers") = py::list(global("SUITS")) + py::list(global("JOKERS"));
}

void set_fixed_images(py::module_& m) {
    py::object must_find = global("must_find");
    m.attr("EMPTY_IMAGE") = must_find(global("img_path") / py::str("empty.png"));
    m.attr("CARD_BACK") = must_find(global("img_path") / py::str("cardback.png"));
}

// GameScreen.update_ui does nothing while no table is shown; a window without one (the
// splash screen) has nothing to refresh.
void refresh_table(const py::args&) {
    if (screen_attr("game_app").is_none()) return;
    if (auto update_ui = defined_member(game_screen(), "update_ui")) (*update_ui)();
}

// Rescales GameScreen's sizes from the load-time constants, then redraws the table a moment
// later. The event's own arguments are not used: the size is read from the window.
void on_window_resize(const py::args&) {
    py::tuple size = py::tuple(global("Window").attr("size"));
    py::tuple initial = global("INITIAL_WINDOW_SIZE");
    const double scale_x = size[0].cast<double>() / initial[0].cast<double>();
    const double scale_y = size[1].cast<double>() / initial[1].cast<double>();
    double scale = std::min(scale_x, scale_y);
    if (scale >= 1.0) scale = std::max(scale_x, scale_y);
    set_screen_attr("scale", py::float_(scale));
    set_screen_attr("scale_x", py::float_(scale_x));
    set_screen_attr("scale_y", py::float_(scale_y));
    set_screen_attr("font_size", global("FONT_SIZE") * py::float_(scale));
    set_screen_attr("card_width", global("CARD_WIDTH") * py::float_(scale_x));
    set_screen_attr("card_height", global("CARD_HEIGHT") * py::float_(scale_y));
    set_screen_attr("overlap_step_width", global("overlap_step_width") * py::float_(scale_x));
    set_screen_attr("overlap_step_height", global("overlap_step_height") * py::float_(scale_y));
    global("Clock").attr("schedule_once")(py::cpp_function(&refresh_table), kRefreshDelay);
}

// Kivy's Window dispatches "on_resize" on every platform; it has no "on_size" event.
void bind_resize_handler(py::module_& m) {
    take_names(m, "kivy.core.window", {"Window"});
    m.def("on_window_resize", &on_window_resize, "Rescales the table's sizes to the window's new size.");
    global("Window").attr("bind")(py::arg("on_resize") = global("on_window_resize"));
}

void set_display_sizes(py::module_& m) {
    const double size_scale = global_as<double>("SIZE_SCALE");
    py::object dp = global("dp");
    py::object sp = global("sp");
    m.attr("CARD_DISPLAY_SCALE") = 0.8;
    m.attr("SPACING_SIZE") = 20 * size_scale;
    m.attr("FONT_SIZE") = sp(25 * size_scale);
    m.attr("CARD_WIDTH") = dp(130 * size_scale);
    py::object card_height = dp(150 * size_scale);
    if (global("DEVICE_TYPE").equal(py::str("phone"))) card_height = card_height * py::float_(0.8);
    m.attr("CARD_HEIGHT") = card_height;
    m.attr("overlap_step_width") = dp(30 * size_scale);
    m.attr("overlap_step_height") = dp(45 * size_scale);
}

}  // namespace

void setup_card_images_and_display(py::module_& m) {
    set_suit_tables(m);
    m.attr("is_partner_revealed") = false;
    set_fixed_images(m);
    bind_resize_handler(m);
    take_names(m, "QuorvCode.quietbind", {"bind_debounced_once"});
    set_display_sizes(m);
    m.attr("records_popup") = py::none();
    m.attr("warning_popup_OK") = py::none();
}

}  // namespace quorv::quorvan::startup
