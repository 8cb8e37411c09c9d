// RoundedButtonImg: the pressed look, the repaint after `disabled` changes, hide and show.
#include "toolkit/metrics.hpp"
#include "widgetset/colour_functions.hpp"
#include "widgetset/rounded_button.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;

bool flat(const py::handle& self) { return py::bool_(self.attr("flat_bg")); }

// A flat button only dims its image. Any other button shifts its shadow, if it has one, darkens or
// changes its surface through `pressed_surface` and fades the shimmer.
void on_press(py::object self) {
    if (flat(self)) {
        self.attr("img").attr("opacity") = 0.55;
        return;
    }
    if (py::bool_(self.attr("shadow_enabled"))) {
        // The y axis points up in Kivy, so the shadow moves right and down: with one pixel to the
        // dp, a button at (100, 50) gets its shadow at (101, 49).
        self.attr("shadow_rect").attr("pos") = py::make_tuple(self.attr("x").cast<double>() + tk::dp(1),
                                                              self.attr("y").cast<double>() - tk::dp(1));
    }
    // Only the canvas instruction takes the pressed colour; `bg_color_value` keeps the normal one.
    self.attr("bg_color_instr").attr("rgba") = pressed_surface(self.attr("bg_color_value"));
    // The easing object of the last press; the visible changes are immediate.
    py::object previous = self.attr("_press_anim");
    // `_press_anim` must exist before the first press, with None meaning that there is nothing to
    // cancel.
    if (!previous.is_none()) previous.attr("cancel")(self);
    self.attr("_press_anim") =
        module_global("Animation")(py::arg("duration") = 0.06, py::arg("t") = "out_quad");
    set_alpha(self.attr("shimmer_color_instr"), 0.02);
}

void on_release(py::object self) {
    if (flat(self)) {
        self.attr("img").attr("opacity") = 1;
        return;
    }
    // Undoes the 0.02 set by `on_press`, taking the alpha from the shared highlight colour.
    set_alpha(self.attr("shimmer_color_instr"), alpha_of(module_global("HIGHLIGHT_A")));
    self.attr("_refresh")();
}

// Repaints after a change of `disabled`, keeping the text colour.
void disabled_step(const py::object& self, const py::args&) {
    self.attr("_apply_bg")();
    py::object lbl = self.attr("lbl");
    // A Kivy label draws with `disabled_color` while disabled, so both colours are set and the
    // text looks the same in either state. Each gets its own copy of the list.
    lbl.attr("color") = list_copy(self.attr("text_color"));
    lbl.attr("disabled_color") = list_copy(self.attr("text_color"));
}

// The flag is first written by `hide`, so a button that was never hidden counts as shown.
bool is_hidden(const py::handle& self) { return py::bool_(py::getattr(self, "_is_hidden", py::bool_(false))); }

void hide(py::object self) {
    // Saved only on the change from shown to hidden. A second `hide` would otherwise save the
    // zeros written by the first, and `show` would bring back a button of no width.
    if (!is_hidden(self)) {
        self.attr("_saved_size_hint_x") = self.attr("size_hint_x");
        self.attr("_saved_width") = self.attr("width");
    }
    self.attr("_is_hidden") = true;
    self.attr("opacity") = 0;
    self.attr("disabled") = true;
    self.attr("size_hint_x") = 0;
    self.attr("width") = 0;
}

// The second frame after show: the parent has placed the button; redraw there.
void show_second_frame(const py::object& self, const py::args&) {
    self.attr("_refresh")();
    self.attr("_apply_bg")();
}

// Does nothing but schedule the next step, which puts the redraw one step later than a direct call
// from `show` would.
void show_first_frame(const py::object& self, const py::args&) {
    schedule_step(py::cpp_function(&show_second_frame, py::name("show_second_frame")), self);
}

void show(py::object self) {
    // Without this check, a call on a visible button would overwrite its present size with values
    // saved at an earlier `hide`.
    if (!is_hidden(self)) return;
    self.attr("_is_hidden") = false;
    self.attr("size_hint_x") = py::getattr(self, "_saved_size_hint_x", self.attr("size_hint_x"));
    // The hint read here is the one just restored. With None the button sets its own width, so a
    // saved 120 comes back as 120; with a hint such as 0.5 the width is left to the parent's
    // layout.
    if (self.attr("size_hint_x").is_none()) self.attr("width") = py::getattr(self, "_saved_width", self.attr("width"));
    self.attr("disabled") = false;
    self.attr("opacity") = 1;
    schedule_step(py::cpp_function(&show_first_frame, py::name("show_first_frame")), self);
}

}  // namespace

void add_button_states(tk::ClassBuilder& builder) {
    builder.method("on_press", &on_press)
        .method("on_release", &on_release)
        .method("_on_disabled",
                [](py::object self, const py::args&) {
                    // The repaint is scheduled, not run at once, so it uses the text colour and
                    // state as they stand when the step runs.
                    schedule_step(py::cpp_function(&disabled_step, py::name("disabled_step")), self);
                })
        .method("hide", &hide)
        .method("show", &show);
}

}  // namespace quorv::widgetset
