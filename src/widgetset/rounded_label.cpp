// RoundedLabel: a text label over a shadow, a clear surface, a shimmer band and a glass border.
#include <algorithm>
#include <cmath>

#include "toolkit/class_builder.hpp"
#include "toolkit/metrics.hpp"
#include "widgetset/declarations.hpp"
#include "widgetset/glass_layers.hpp"
#include "widgetset/widget_support.hpp"
#include "widgetset/word_fitting.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;

// Draws four layers behind a label's text and keeps them, the text box and the font size in step
// with the label's own box. init_label creates the layers, binds the handlers and schedules a
// first _refresh, which does the sizing, fitting and placing. In a wrapping label the path also
// runs backwards: the height of the rendered text sets the label's height, and that change calls
// _refresh again. _asked_font_size and _fitting_font tell a size given from outside from one set
// by the fitting. Padding that isn't a list or tuple of at least two items falls back to 16 and 10
// dp.
std::pair<double, double> padding_of(const py::handle& self) {
    py::object padding = self.attr("padding");
    const bool sequence = PyList_Check(padding.ptr()) || PyTuple_Check(padding.ptr());
    if (sequence && py::len(padding) >= 2) return {item(padding, 0), item(padding, 1)};
    return {tk::dp(16), tk::dp(10)};
}

void on_visibility_flags(py::object self, const py::args&) {
    struct Layer {
        const char* flag;
        const char* instruction;
        const char* palette;
    };
    // Each flag is paired with the instruction it hides and the palette colour whose alpha it
    // brings back. A hidden layer stays in the canvas with an alpha of 0, and the surface has no
    // flag.
    for (const Layer& layer : {Layer{"show_shadow", "_shadow_color", "SHADOW_COLOR"},
                               Layer{"show_shimmer", "_shimmer_color", "SHIMMER_COLOR"},
                               Layer{"show_border", "_border_color", "BORDER_COLOR"}}) {
        const bool shown = py::bool_(self.attr(layer.flag));
        set_alpha(self.attr(layer.instruction), shown ? alpha_of(module_global(layer.palette)) : 0.0);
    }
}

// A wrapping label draws a word wider than its text box smaller than the font size it was
// given, never cut across two lines; a label that shortens its text cuts it on purpose.
void keep_words_whole(const py::object& self, double wrap_width) {
    // A size from the constructor is set before _on_font_size is bound, so the first fitting
    // records it here. This comes before the shorten test, so the size is known even if shortening
    // is turned off later.
    if (self.attr("_asked_font_size").is_none()) self.attr("_asked_font_size") = self.attr("font_size");
    if (py::bool_(self.attr("shorten"))) return;
    // Fitting starts from the size asked for, not the one drawn now, so text can grow back. A
    // label asked for 20 and drawn at 14 for one long word returns to 20 once that word is gone.
    const double fitted = word_fitting_font_size(self, number_of(self, "_asked_font_size"), wrap_width);
    // font_size dispatches even when an equal value is assigned, so the unchanged case has to be
    // stopped here.
    if (fitted == number_of(self, "font_size")) return;
    // Kivy calls the handlers inside the assignment, so the flag is needed just around it. Without
    // it _on_font_size would record the fitted size as the one asked for, and the text could never
    // grow back.
    self.attr("_fitting_font") = true;
    self.attr("font_size") = fitted;
    self.attr("_fitting_font") = false;
}

// A font size given from outside is the one the text is drawn at where its words fit.
void on_font_size(py::object self, const py::args&) {
    if (py::bool_(self.attr("_fitting_font"))) return;
    self.attr("_asked_font_size") = self.attr("font_size");
    schedule_method(self, "_refresh");
}

void refresh(py::object self, const py::args&) {
    const double r = number_of(self, "corner_radius");
    // The trailing underscore keeps this name from hiding the py namespace used below.
    const auto [px, py_] = padding_of(self);
    const Box b = box_of(self);
    if (py::bool_(self.attr("multiline"))) {
        // A label 200 wide with a padding of 16 wraps its text at 168. The height is left open, so
        // the texture grows with the lines and _on_texture_size can read the height needed.
        self.attr("text_size") = py::make_tuple(b.w - 2 * px, py::none());
    } else {
        // A fixed box in both directions gives shortening and vertical alignment their limits.
        self.attr("text_size") = py::make_tuple(b.w - 2 * px, b.h - 2 * py_);
    }
    keep_words_whole(self, wrapping_width(self, b.w - 2 * px));
    const GlassLayers layers{self.attr("_shadow_rect"), self.attr("_bg_rect"), self.attr("_shimmer_rect"),
                             self.attr("_border_line")};
    place_glass(layers, b, r, std::max(tk::dp(1), b.h * module_global("SHIMMER_RATIO").cast<double>()), true);
    on_visibility_flags(self, py::args());
}

void on_texture_size(py::object self, const py::object&, const py::object& texture_size) {
    const double py_ = padding_of(self).second;
    // At one pixel per dp and a vertical padding of 10, a text 60 high gives 80, while one 17 high
    // gives 37 and is raised to 44.
    const double new_h = std::max(tk::dp(44), item(texture_size, 1) + 2 * py_);
    // A new height leads to _refresh and from there possibly to a new texture and back here.
    // Ignoring differences of up to one pixel keeps rounding from driving that circle on.
    if (std::abs(new_h - number_of(self, "height")) > 1) self.attr("height") = new_h;
}

void create_layers(const py::object& self) {
    py::object canvas = self.attr("canvas").attr("before");
    py::object color = import_name("kivy.graphics", "Color");
    py::object rounded = import_name("kivy.graphics", "RoundedRectangle");
    const double r = number_of(self, "corner_radius");
    const Box b = box_of(self);
    const double ratio = module_global("SHIMMER_RATIO").cast<double>();
    // A Kivy colour applies to the shapes added after it, so each colour must go in just ahead of
    // its own shape. The order also stacks the layers, from the shadow at the bottom to the border
    // on top.
    self.attr("_shadow_color") = add_to(canvas, color(py::arg("rgba") = module_global("SHADOW_COLOR")));
    self.attr("_shadow_rect") = add_to(canvas, rounded(py::arg("pos") = shadow_pos(b),
                                                       py::arg("size") = py::make_tuple(b.w, b.h),
                                                       py::arg("radius") = numbers({r})));
    // The surface starts fully clear, and set_bg_color ignores its argument, so what lies behind
    // the label shows through.
    self.attr("_bg_color") = add_to(canvas, color(0, 0, 0, 0));
    self.attr("_bg_rect") = add_to(canvas, rounded(py::arg("pos") = py::make_tuple(b.x, b.y),
                                                   py::arg("size") = py::make_tuple(b.w, b.h),
                                                   py::arg("radius") = numbers({r})));
    self.attr("_shimmer_color") = add_to(canvas, color(py::arg("rgba") = module_global("SHIMMER_COLOR")));
    // The band lies along the top: for a box at y 100 that is 40 high, a ratio of 0.25 starts it
    // at 130 with a height of 10. Only its two upper corners are rounded, to match the surface's
    // upper edge.
    self.attr("_shimmer_rect") =
        add_to(canvas, rounded(py::arg("pos") = py::make_tuple(b.x, b.y + b.h * (1 - ratio)),
                               py::arg("size") = py::make_tuple(b.w, b.h * ratio), py::arg("radius") = numbers({r, r, 0, 0})));
    self.attr("_border_color") = add_to(canvas, color(py::arg("rgba") = module_global("BORDER_COLOR")));
    self.attr("_border_line") = add_to(canvas, import_name("kivy.graphics", "Line")(
                                                   py::arg("rounded_rectangle") = border_shape(b, r),
                                                   py::arg("width") = module_global("BORDER_WIDTH")));
}

void fill_label_defaults(py::dict& kwargs, bool multiline) {
    py::object none = py::none();
    kwargs.attr("setdefault")("bold", true);
    kwargs.attr("setdefault")("color", list_copy(module_global("TEXT_PRIMARY")));
    kwargs.attr("setdefault")("font_size", tk::dp(14));
    kwargs.attr("setdefault")("halign", "center");
    kwargs.attr("setdefault")("valign", "middle");
    kwargs.attr("setdefault")("padding", py::make_tuple(tk::dp(16), tk::dp(10)));
    kwargs.attr("setdefault")("size_hint", py::make_tuple(none, none));
    kwargs.attr("setdefault")("size", py::make_tuple(tk::dp(multiline ? 200 : 140), tk::dp(44)));
    if (multiline) {
        // This overrides the caller, because a wrapping label grows to hold its text, and
        // keep_words_whole does nothing for a label that shortens.
        kwargs["shorten"] = false;
    } else {
        kwargs.attr("setdefault")("shorten", true);
        kwargs.attr("setdefault")("shorten_from", "right");
    }
}

void init_label(py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
    static constexpr std::pair<const char*, bool> kFlags[] = {
        {"subtle", false}, {"show_shadow", true}, {"show_shimmer", true}, {"show_border", true}, {"multiline", true}};
    py::list flags;
    for (const auto& [name, fallback] : kFlags) flags.append(tk::pop_keyword(kwargs, name, py::bool_(fallback)));
    // The index relies on multiline being the fifth entry of kFlags. It is needed before
    // super_init, since it decides the defaults for size and shortening.
    const bool multiline = py::bool_(flags[4]);
    fill_label_defaults(kwargs, multiline);
    super_init(self, kwargs);
    // The flags are set before any handler is bound, so these assignments don't reach handlers
    // whose layers don't exist yet.
    for (std::size_t i = 0; i < std::size(kFlags); ++i) self.attr(kFlags[i].first) = flags[i];

    create_layers(self);
    // The text is among the triggers because a new text can hold a wider word and so need another
    // font size.
    py::object refresh_handler = self.attr("_refresh");
    bind_each(self, {{"pos", refresh_handler},
                     {"size", refresh_handler},
                     {"corner_radius", refresh_handler},
                     {"text", refresh_handler},
                     {"font_size", self.attr("_on_font_size")},
                     {"subtle", self.attr("_on_subtle")},
                     {"show_shadow", self.attr("_on_visibility_flags")},
                     {"show_shimmer", self.attr("_on_visibility_flags")},
                     {"show_border", self.attr("_on_visibility_flags")}});
    // Only a wrapping label takes its height from its text. A single-line one keeps the height it
    // has, and by default shortens its text to fit.
    if (multiline) bind_each(self, {{"texture_size", self.attr("_on_texture_size")}});
    // Picks up everything set before the bindings, including the constructor's font size and show
    // flags.
    schedule_method(self, "_refresh");
}

}  // namespace

void declare_rounded_label(py::module_& m) {
    tk::ClassBuilder builder("RoundedLabel", "QuorvCode.widgetset", {m.attr("Label")});
    // _asked_font_size and _fitting_font are starting values on the class; the first write through
    // self gives a label its own.
    builder.attribute("corner_radius", property("NumericProperty", m.attr("CORNER_RADIUS")))
        .attribute("scale", property("NumericProperty", py::float_(1.0)))
        .attribute("subtle", property("BooleanProperty", py::bool_(false)))
        .attribute("show_shadow", property("BooleanProperty", py::bool_(true)))
        .attribute("show_shimmer", property("BooleanProperty", py::bool_(true)))
        .attribute("show_border", property("BooleanProperty", py::bool_(true)))
        .attribute("multiline", property("BooleanProperty", py::bool_(true)))
        // Every font size given, even one equal to the fitted size drawn now, is the one asked for.
        .attribute("font_size", import_name("kivy.properties", "NumericProperty")("15sp", py::arg("force_dispatch") = true))
        .attribute("_asked_font_size", py::none())
        .attribute("_fitting_font", py::bool_(false))
        .init(&init_label)
        .method("set_bg_color", [](py::object, const py::object&) {}, py::arg("self"), py::arg("rgba"))
        .method("set_text_color",
                [](py::object self, const py::object& rgba) {
                    // None or an empty colour leaves the present one in place.
                    if (py::bool_(rgba)) self.attr("color") = list_copy(rgba);
                },
                py::arg("self"), py::arg("rgba"))
        .method("_on_texture_size", &on_texture_size, py::arg("self"), py::arg("instance"), py::arg("texture_size"))
        .method("_on_font_size", &on_font_size)
        .method("_on_subtle", [](py::object self, const py::args&) { refresh(self, py::args()); })
        .method("_on_visibility_flags", &on_visibility_flags)
        .method("_get_padding", [](py::object self) {
            const auto [px, py_] = padding_of(self);
            return py::make_tuple(px, py_);
        })
        .method("_refresh", &refresh);
    m.attr("RoundedLabel") = builder.build();
}

}  // namespace quorv::widgetset
