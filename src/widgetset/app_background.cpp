// AppBackground: the root of the window, a gradient with two glows and a shimmer line per theme.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "toolkit/class_builder.hpp"
#include "toolkit/still_layers.hpp"
#include "widgetset/colour_functions.hpp"
#include "widgetset/declarations.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;

// One row of plain constants per theme, turned into Python values by build_themes. The hex strings
// carry no alpha, so the glows and the shimmer have theirs in separate fields. clear_rgb is
// already in fractions of 1: for Dark it is grad_top over again, since 0x0F / 255 = 0.059.
struct ThemeColours {
    const char* name;
    const char* grad_top;
    const char* grad_bottom;
    const char* glow_accent;
    double glow_accent_alpha;
    const char* glow_depth;
    double glow_depth_alpha;
    double shimmer_alpha;
    std::array<double, 3> clear_rgb;  // opaque
};

constexpr ThemeColours kThemes[] = {
    {"Dark", "#0F1120", "#1A1D27", "#3D5AFE", 0.08, "#5C2D91", 0.06, 0.05, {0.059, 0.067, 0.125}},
    {"Light", "#D8DBE6", "#E7EBF6", "#3D5AFE", 0.06, "#7C3AED", 0.05, 0.4, {0.941, 0.957, 1.0}},
};

// Converts the colours once, when the module is declared. The result becomes the module's THEMES,
// which apply_theme, set_theme and clear_color look up by theme name.
py::dict build_themes() {
    py::dict themes;
    for (const auto& t : kThemes) {
        py::dict entry;
        entry["grad_top"] = hex_colour(py::str(t.grad_top));
        entry["grad_bottom"] = hex_colour(py::str(t.grad_bottom));
        entry["glow_accent"] = hex_colour(py::str(t.glow_accent), t.glow_accent_alpha);
        entry["glow_depth"] = hex_colour(py::str(t.glow_depth), t.glow_depth_alpha);
        // The shimmer is white in both themes and differs only in strength, 0.05 for Dark and 0.4
        // for Light.
        entry["shimmer"] = hex_colour(py::str("#FFFFFF"), t.shimmer_alpha);
        const auto& c = t.clear_rgb;
        entry["clear_color"] = py::make_tuple(c[0], c[1], c[2], 1);
        themes[t.name] = entry;
    }
    return themes;
}

// Kivy multiplies a texture by the Color in force before it, so opaque white leaves the gradient
// and glow textures as they were made.
py::object white() { return import_name("kivy.graphics", "Color")(1, 1, 1, 1); }

void place(const py::object& rect, double left, double bottom, double width, double height) {
    rect.attr("pos") = py::make_tuple(left, bottom);
    rect.attr("size") = py::make_tuple(width, height);
}

// Places the four rectangles in proportion to the widget. It takes loose arguments because it
// serves as a property callback and a scheduled call, and set_theme calls it with none. In a 1000
// by 800 widget at the origin the accent glow is 650 square, with its left edge at 175 and its
// bottom at 360.
void refresh(py::object self, const py::args&) {
    const double w = self.attr("width").cast<double>();
    const double h = self.attr("height").cast<double>();
    const double x = self.attr("x").cast<double>();
    const double y = self.attr("y").cast<double>();
    place(self.attr("_grad_rect"), x, y, w, h);
    const double glow_w = 0.65 * w;
    place(self.attr("_glow_accent_rect"), x + (w - glow_w) / 2, y + 0.45 * h, glow_w, glow_w);
    const double dglow_w = 0.45 * w;
    // The depth glow hangs over the bottom right corner: at width 1000 it is 450 square, starts
    // 270 short of the right edge and 180 below the bottom.
    place(self.attr("_glow_depth_rect"), x + w - 0.6 * dglow_w, y - 0.4 * dglow_w, dglow_w, dglow_w);
    const double shimmer_w = 0.7 * w;
    // Whole pixels, and at least one: a height of 1080 gives 2, while below 500 the product
    // truncates to 0 and the line would vanish without the lower bound.
    const double shimmer_h = std::max(std::trunc(0.002 * h), 1.0);
    place(self.attr("_shimmer_rect"), x + (w - shimmer_w) / 2, y + 0.85 * h, shimmer_w, shimmer_h);
}

// Changes textures and the shimmer colour but no positions. It writes to the canvas instructions
// kept on self, so they must exist before the first call. Textures put in by set_gradient or the
// two glow setters are replaced here.
void apply_theme(py::object self, const py::object& theme) {
    require_text(theme, "theme");
    self.attr("theme") = theme;
    py::object palette = module_global("THEMES")[theme];
    self.attr("_grad_rect").attr("texture") =
        vertical_gradient_texture(palette["grad_top"], palette["grad_bottom"], 512);
    self.attr("_glow_accent_rect").attr("texture") = radial_glow_texture(palette["glow_accent"], 256);
    self.attr("_glow_depth_rect").attr("texture") = radial_glow_texture(palette["glow_depth"], 256);
    // The palette belongs to the shared THEMES dict, so the instruction gets a copy of the list.
    self.attr("_shimmer_color_instr").attr("rgba") = list_copy(palette["shimmer"]);
}

// Checks the name before anything changes, so an unknown theme raises ValueError and leaves the
// background as it was.
void set_theme(py::object self, const py::object& theme) {
    const std::string name = require_text(theme, "theme");
    if (!module_global("THEMES").contains(theme)) {
        throw py::value_error("Unknown theme '" + name + "'. Use 'Dark' or 'Light'.");
    }
    apply_theme(self, theme);
    refresh(self, py::args());
}

// Needs no instance. An unknown name gets the Dark colour here, where set_theme raises.
py::object clear_color(const py::object& theme) {
    require_text(theme, "theme");
    py::object themes = module_global("THEMES");
    return themes[themes.contains(theme) ? theme : py::str("Dark")]["clear_color"];
}

void init_background(py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
    // Taken out of kwargs so that the base constructor does not see it; apply_theme sets the
    // property further down.
    py::object theme = tk::pop_keyword(kwargs, "theme", py::str("Dark"));
    super_init(self, kwargs);
    py::object window = import_name("kivy.core.window", "Window");
    self.attr("size_hint") = py::make_tuple(1, 1);
    self.attr("size") = window.attr("size");
    // A window resize sets the widget's size, and the size binding made below then runs _refresh.
    bind_each(window, {{"size", self.attr("_on_window_resize")}});

    // Instructions are drawn in the order they are added: gradient, accent glow, depth glow,
    // shimmer on top. A Color stays in force until the next one, so the order of these calls
    // matters.
    py::object canvas = self.attr("canvas").attr("before");
    py::object rectangle = import_name("kivy.graphics", "Rectangle");
    add_to(canvas, white());
    self.attr("_grad_rect") =
        add_to(canvas, rectangle(py::arg("pos") = self.attr("pos"), py::arg("size") = self.attr("size")));
    add_to(canvas, white());
    self.attr("_glow_accent_rect") = add_to(canvas, rectangle());
    add_to(canvas, white());
    self.attr("_glow_depth_rect") = add_to(canvas, rectangle());
    // Fully transparent until apply_theme gives it the theme's shimmer colour.
    self.attr("_shimmer_color_instr") = add_to(canvas, import_name("kivy.graphics", "Color")(1, 1, 1, 0));
    self.attr("_shimmer_rect") = add_to(canvas, rectangle());

    bind_each(self, {{"pos", self.attr("_refresh")}, {"size", self.attr("_refresh")}});
    apply_theme(self, theme);
    // The glow and shimmer rectangles were made without a place, and the bindings fire only when
    // pos or size changes, so one refresh is scheduled in any case.
    schedule_method(self, "_refresh");
    tk::keep_still_layers(self);
}

}  // namespace

void declare_app_background(py::module_& m) {
    // Set before the class is built, because the class's methods read THEMES from the module.
    m.attr("THEMES") = build_themes();
    tk::ClassBuilder builder("AppBackground", "QuorvCode.widgetset", {m.attr("FloatLayout")});
    builder.attribute("theme", property("StringProperty", py::str("Dark")))
        .init(&init_background)
        .staticmethod("clear_color", &clear_color, py::arg("theme") = "Dark")
        .method("set_theme", &set_theme, py::arg("self"), py::arg("theme"))
        .method("set_gradient",
                [](py::object self, const py::object& top_hex, const py::object& bottom_hex) {
                    // Swaps the texture alone: the rectangle keeps its place, the theme property
                    // its value, and the next _apply_theme puts the theme's own gradient back.
                    self.attr("_grad_rect").attr("texture") =
                        vertical_gradient_texture(hex_colour(top_hex), hex_colour(bottom_hex));
                },
                py::arg("self"), py::arg("top_hex"), py::arg("bottom_hex"))
        .method("set_accent_glow",
                [](py::object self, const py::object& hex_color, double alpha) {
                    self.attr("_glow_accent_rect").attr("texture") = radial_glow_texture(hex_colour(hex_color, alpha));
                },
                py::arg("self"), py::arg("hex_color"), py::arg("alpha") = 0.08)
        .method("set_depth_glow",
                [](py::object self, const py::object& hex_color, double alpha) {
                    self.attr("_glow_depth_rect").attr("texture") = radial_glow_texture(hex_colour(hex_color, alpha));
                },
                py::arg("self"), py::arg("hex_color"), py::arg("alpha") = 0.06)
        .method("_apply_theme", &apply_theme, py::arg("self"), py::arg("theme"))
        .method("_on_window_resize",
                [](py::object self, const py::object&, const py::object& new_size) { self.attr("size") = new_size; },
                py::arg("self"), py::arg("_window"), py::arg("new_size"))
        .method("_refresh", &refresh);
    m.attr("AppBackground") = builder.build();
}

}  // namespace quorv::widgetset
