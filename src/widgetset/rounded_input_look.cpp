// RoundedInputBase: the surface, border, shadow and shimmer that follow the inner field's focus
// and disabled state, the error flag and the flat variant.
#include <algorithm>

#include "toolkit/callbacks.hpp"
#include "toolkit/metrics.hpp"
#include "toolkit/ui_thread.hpp"
#include "widgetset/colour_functions.hpp"
#include "widgetset/glass_layers.hpp"
#include "widgetset/rounded_input.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;

// Recolours and places the shell's existing glass instructions when a state changes. The surface
// comes from bg_color through one of three derivations, and the border follows the error flag
// first and focus second. Shadow and shimmer follow their show flags while the field is enabled.
// The handlers call one another by name through self and read `input`, so the field and the
// instructions must exist before any of them runs. A change of disabled is painted a tick later,
// the others at once.
bool field_flag(const py::object& self, const char* name) { return py::bool_(self.attr("input").attr(name)); }

py::list surface_resting(py::object self) { return list_copy(self.attr("bg_color")); }

py::list surface_focused(py::object self) {
    return colour_list(scale_rgb(four_components(self.attr("bg_color")), number_of(self, "FOCUS_BRIGHTEN"), true));
}

py::list surface_disabled(py::object self) {
    Rgba colour = four_components(self.attr("bg_color"));
    if (py::bool_(self.attr("flat_bg"))) {
        // The disabled flat variant keeps its red, green and blue and only fades: (0.2, 0.4, 0.6,
        // 1) becomes (0.2, 0.4, 0.6, 0.1). The change is made to a local value, so bg_color stays
        // as it was.
        colour[3] = 0.1;
        return colour_list(colour);
    }
    return colour_list(scale_rgb(colour, number_of(self, "DISABLED_DARKEN"), false));
}

void paint_surface(const py::object& self, const char* derivation) {
    // The derivation is looked up on self, so a subclass that overrides it changes the colour
    // painted here.
    self.attr("_surface_color").attr("rgba") = self.attr(derivation)();
}

void paint_border(const py::object& self, const py::object& rgba, const char* width) {
    self.attr("_border_color").attr("rgba") = list_copy(rgba);
    self.attr("_border_line").attr("width") = module_global(width);
}

void on_bg_color(py::object self, const py::args&) {
    // Disabled is asked first, so a field that is both disabled and focused gets the disabled
    // surface.
    const char* derivation = field_flag(self, "disabled") ? "_surface_disabled"
                             : field_flag(self, "focus")  ? "_surface_focused"
                                                          : "_surface_resting";
    paint_surface(self, derivation);
}

void on_focus(py::object self, const py::object& instance, const py::object& focused) {
    // A focus change on a disabled field must not paint over the look that apply_disabled gave it.
    if (py::bool_(instance.attr("disabled"))) return;
    const bool has_focus = py::bool_(focused);
    paint_surface(self, has_focus ? "_surface_focused" : "_surface_resting");
    // The error border outranks focus: the surface has already changed above, but the border keeps
    // its error colour and width.
    if (py::bool_(self.attr("error"))) return;
    if (has_focus) {
        paint_border(self, module_global("BORDER_FOCUSED"), "BORDER_WIDTH_FOCUS");
    } else {
        paint_border(self, module_global("BORDER_RESTING"), "BORDER_WIDTH_REST");
    }
}

void on_error(py::object self, const py::object&, const py::object& is_error) {
    if (py::bool_(is_error)) {
        paint_border(self, module_global("BORDER_ERROR"), "BORDER_WIDTH_FOCUS");
        return;
    }
    py::object field = self.attr("input");
    // With the error gone, the border depends on focus again. Going through _on_focus picks the
    // right one and repaints the surface as well.
    self.attr("_on_focus")(field, field.attr("focus"));
}

void on_visibility(py::object self, const py::args&) {
    // A disabled field has both layers hidden, so a flag changed meanwhile shows only after the
    // field is enabled again.
    if (field_flag(self, "disabled")) return;
    const bool shadow = py::bool_(self.attr("show_shadow"));
    const bool shimmer = py::bool_(self.attr("show_shimmer"));
    set_alpha(self.attr("_shadow_color"), shadow ? alpha_of(module_global("SHADOW_COLOR")) : 0.0);
    set_alpha(self.attr("_shimmer_color"), shimmer ? alpha_of(module_global("SHIMMER_COLOR")) : 0.0);
}

void refresh(py::object self, const py::args&) {
    const double r = number_of(self, "corner_radius");
    const Box box = box_of(self);
    if (py::bool_(self.attr("flat_bg"))) {
        set_alpha(self.attr("_shadow_color"), 0);
        // The layers are emptied rather than removed, because the other handlers go on using the
        // same instructions. Without a size the shadow stays unseen even if _on_visibility gives
        // it its alpha back.
        self.attr("_shadow_rect").attr("size") = py::make_tuple(0, 0);
        set_alpha(self.attr("_shimmer_color"), 0);
        self.attr("_border_color").attr("rgba") = numbers({0, 0, 0, 0});
        py::object border = self.attr("_border_line");
        border.attr("rounded_rectangle") = py::make_tuple(0, 0, 0, 0, 0);
        border.attr("width") = 0.01;
        py::object surface = self.attr("_surface_rect");
        surface.attr("pos") = py::make_tuple(box.x, box.y);
        surface.attr("size") = py::make_tuple(box.w, box.h);
        surface.attr("radius") = numbers({r});
        paint_surface(self, field_flag(self, "disabled") ? "_surface_disabled" : "_surface_resting");
        return;
    }
    // The band is a share of the height but at least 1 dp: at one pixel per dp, a ratio of 0.01 on
    // a box 48 high gives 0.48, which is raised to 1.
    const double band = std::max(tk::dp(1), box.h * module_global("SHIMMER_RATIO").cast<double>());
    place_glass({self.attr("_shadow_rect"), self.attr("_surface_rect"), self.attr("_shimmer_rect"),
                 self.attr("_border_line")},
                box, r, band, true);
    const bool strong = field_flag(self, "focus") || py::bool_(self.attr("error"));
    // Only the width is set here. The border's colour stays as _on_focus, _on_error or the
    // disabled step left it.
    self.attr("_border_line").attr("width") = module_global(strong ? "BORDER_WIDTH_FOCUS" : "BORDER_WIDTH_REST");
    on_visibility(self, py::args());
}

// The look of a change of the inner field's `disabled`, one tick after it.
void apply_disabled(const py::object& self, const py::object& instance, const py::object& is_disabled,
                    const py::args&) {
    if (py::bool_(is_disabled)) {
        paint_surface(self, "_surface_disabled");
        self.attr("_border_color").attr("rgba") = numbers({0, 0, 0, 0});
        set_alpha(self.attr("_shadow_color"), 0);
        set_alpha(self.attr("_shimmer_color"), 0);
        return;
    }
    // This is the starting point for an enabled field. For one that has focus and no error, the
    // _on_error call below leads to _on_focus, which paints the focused surface over it.
    paint_surface(self, "_surface_resting");
    if (!py::bool_(self.attr("flat_bg"))) {
        self.attr("_on_visibility")();
        // Brings back the border colour that disabling cleared: the error colour if the flag is
        // set, otherwise the one that fits the field's focus.
        self.attr("_on_error")(instance, self.attr("error"));
    }
    self.attr("_refresh")();
}

void on_disabled(py::object self, const py::object& instance, const py::object& is_disabled) {
    py::cpp_function step(&apply_disabled, py::name("_apply"));
    // Each change schedules its own step with the value it came with, and the partial keeps the
    // shell and the field alive until then. The trailing arguments of apply_disabled take the
    // elapsed time that Kivy passes to a scheduled callback.
    tk::schedule_once(tk::bind_partial(step, self, instance, is_disabled), 0.0);
}

}  // namespace

void add_rounded_input_look(tk::ClassBuilder& builder) {
    // init_shell binds the underscored methods by these names, so a rename must be made in both
    // places. The colour setters only store a copy; assigning the property runs the bound handler,
    // which does the painting.
    builder.method("_surface_resting", &surface_resting)
        .method("_surface_focused", &surface_focused)
        .method("_surface_disabled", &surface_disabled)
        .method("set_bg_color", [](py::object self, const py::object& rgba) { self.attr("bg_color") = list_copy(rgba); },
                py::arg("self"), py::arg("rgba"))
        .method("set_text_color",
                [](py::object self, const py::object& rgba) { self.attr("text_color") = list_copy(rgba); },
                py::arg("self"), py::arg("rgba"))
        .method("set_error", [](py::object self, const py::object& state) { self.attr("error") = state; },
                py::arg("self"), py::arg("state") = true)
        .method("clear",
                [](py::object self) {
                    self.attr("input").attr("text") = "";
                    // Assigning the property lets _on_error take the error border away; where the
                    // flag was already false, nothing is dispatched.
                    self.attr("error") = false;
                })
        .method("focus_input", [](py::object self) { self.attr("input").attr("focus") = true; })
        .method("_on_bg_color", &on_bg_color)
        .method("_on_text_color",
                [](py::object self, const py::args&) {
                    self.attr("input").attr("foreground_color") = list_copy(self.attr("text_color"));
                })
        .method("_on_focus", &on_focus, py::arg("self"), py::arg("instance"), py::arg("focused"))
        .method("_on_error", &on_error, py::arg("self"), py::arg("instance"), py::arg("is_error"))
        .method("_on_disabled", &on_disabled, py::arg("self"), py::arg("instance"), py::arg("is_disabled"))
        .method("_on_visibility", &on_visibility)
        .method("_refresh", &refresh);
}

}  // namespace quorv::widgetset
