// LabeledProgressBar: a flat track with a fill and "value/max" (or its own text) at the right end.
#include "toolkit/class_builder.hpp"
#include "widgetset/class_declaration.hpp"
#include "widgetset/input_menu_selectors.hpp"
#include "widgetset/widget_support.hpp"
#include "widgetset/word_fitting.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;

// The label keeps its text box on its own size, so the text is aligned inside the box.
void follow_own_size(const py::object& label) { bind_each(label, {{"size", label.attr("setter")("text_size")}}); }

// Kivy properties given as keywords are set inside super_init, before anything is bound, so they
// trigger no update; the scheduled _update at the end picks them up. The label has no size hint
// because update() sizes and places it by hand.
void init_bar(py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
    super_init(self, kwargs);
    py::object label = module_global("Label")(py::arg("size_hint") = py::make_tuple(py::none(), py::none()),
                                               py::arg("halign") = "right", py::arg("valign") = "middle",
                                               py::arg("color") = self.attr("label_color"));
    follow_own_size(label);
    self.attr("label") = label;
    self.attr("add_widget")(label);
    py::object canvas = self.attr("canvas").attr("before");
    py::object color = module_global("Color");
    py::object rounded = module_global("RoundedRectangle");
    // Instructions on canvas.before draw in the order they are added, and a Color tints what
    // follows it: track colour, track, fill colour, fill. Swapping the pairs would hide the fill
    // beneath the track.
    self.attr("bg_color_instr") = add_to(canvas, color(py::arg("rgba") = self.attr("bg_color")));
    self.attr("bg_rect") = add_to(canvas, rounded(py::arg("radius") = numbers({10})));
    self.attr("bar_color_instr") = add_to(canvas, color(py::arg("rgba") = self.attr("bar_color")));
    self.attr("bar_rect") = add_to(canvas, rounded(py::arg("radius") = numbers({10})));
    py::object update = self.attr("_update");
    // Bound only now because update() reads the label and the four instructions stored above; an
    // event arriving earlier would fail on a missing attribute.
    bind_each(self, {{"pos", update},
                     {"size", update},
                     {"value", update},
                     {"max", update},
                     {"bg_color", update},
                     {"bar_color", update},
                     {"label_color", update}});
    schedule_method(self, "_update");
}

// "value/max", each number as Python writes it (37, 12.5, 12.0).
py::str numbers_text(const py::object& self) {
    return py::str("{}/{}").format(self.attr("value"), self.attr("max"));
}

// Recomputes the whole bar from the current properties, whichever of them changed, so the event's
// arguments are ignored and repeated calls do no harm.
void update(py::object self, const py::args&) {
    const double w = number_of(self, "width");
    const double h = number_of(self, "height");
    const double maximum = number_of(self, "max");
    // A max of 0 is replaced by 1 to avoid dividing by zero: value 0 then gives an empty bar and
    // value 5 a full one.
    const double max_value = maximum != 0 ? maximum : 1.0;
    double ratio = number_of(self, "value") / max_value;
    // Keeps the fill within the track: 37 of 100 on a bar 200 wide fills 74, 150 of 100 fills 200,
    // and a negative ratio fills nothing. The negated tests also catch NaN, which compares false
    // with everything and so ends up as 1.
    if (!(ratio < 1)) ratio = 1;
    if (!(ratio > 0)) ratio = 0;
    self.attr("bg_rect").attr("pos") = self.attr("pos");
    self.attr("bg_rect").attr("size") = self.attr("size");
    self.attr("bar_rect").attr("pos") = self.attr("pos");
    self.attr("bar_rect").attr("size") = py::make_tuple(ratio * w, h);
    self.attr("bar_color_instr").attr("rgba") = self.attr("bar_color");
    self.attr("bg_color_instr").attr("rgba") = self.attr("bg_color");
    py::object label = self.attr("label");
    label.attr("color") = self.attr("label_color");
    py::object text = self.attr("text");
    // An empty text means the numbers are shown. The text is set before the font size, since the
    // fitting below works on the label.
    label.attr("text") = py::bool_(text) ? text : numbers_text(self);
    // On a bar narrow for its height (a phone's records popup) the numbers are drawn smaller
    // rather than wrapped and cut.
    label.attr("font_size") = word_fitting_font_size(label, 0.4 * h, wrapping_width(label, w));
    // Through the binding made in follow_own_size this also sets text_size, which lets the right
    // alignment work against the full width of the bar.
    label.attr("size") = self.attr("size");
    label.attr("pos") = self.attr("pos");
}

}  // namespace

// `m` must already hold Widget and BTN_ACCENT, which are read here. The two colour setters only
// assign a property; the bindings of init_bar do the redrawing.
void declare_progress_bar(py::module_& m) {
    tk::ClassBuilder builder("LabeledProgressBar", module_name(m), {m.attr("Widget")});
    builder.attribute("value", integer_property(0))
        .attribute("max", integer_property(100))
        .attribute("bg_color", list_property(numbers({0.2, 0.2, 0.2, 1})))
        .attribute("bar_color", list_property(list_copy(m.attr("BTN_ACCENT"))))
        .attribute("label_color", list_property(numbers({1, 1, 1, 1})))
        .attribute("text", text_property(""))
        .init(&init_bar)
        .method("set_bar_color",
                [](py::object self, const py::object& color) { self.attr("bar_color") = list_copy(color); },
                py::arg("self"), py::arg("color"))
        .method("set_text_color",
                [](py::object self, const py::object& color) { self.attr("label_color") = list_copy(color); },
                py::arg("self"), py::arg("color"))
        .method("_update", &update);
    m.attr("LabeledProgressBar") = builder.build();
}

}  // namespace quorv::widgetset
