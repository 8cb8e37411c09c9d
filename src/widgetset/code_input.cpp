// VerificationCodeInput: a row of digit boxes for a mailed code, sized from the row, with the
// focus walking forward on digits and back on backspace.
#include <algorithm>

#include "toolkit/class_builder.hpp"
#include "toolkit/metrics.hpp"
#include "widgetset/class_declaration.hpp"
#include "widgetset/picker_code_avatar.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;

// The list is created and stored by init_code_input, so the functions that read it work only after
// construction has got that far.
py::list boxes_of(const py::object& self) { return self.attr("boxes"); }

long code_length(const py::object& self) { return py::int_(self.attr("code_length")).cast<long>(); }

// Assigns the inner input's text directly, so insert_text does not run and no focus step is
// scheduled. The visible digit is a separate label, which would keep its old text without the
// _sync_label call.
void set_digit(const py::handle& box, const py::object& digit) {
    box.attr("input").attr("text") = digit;
    box.attr("_sync_label")();
}

// 0.7 of the smaller side, cut to a whole number.
long font_for(double width, double height) { return static_cast<long>(0.7 * std::min(width, height)); }

// Takes the two colours out of the keywords, lets the base constructor run, then builds one
// DigitBox per code position. The bindings come last, when the boxes that their handlers walk
// through exist.
void init_code_input(py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
    py::object bg_color = tk::pop_keyword(kwargs, "bg_color", py::none());
    py::object text_color = tk::pop_keyword(kwargs, "text_color", py::none());
    super_init(self, kwargs);
    self.attr("orientation") = "horizontal";
    self.attr("spacing") = self.attr("box_spacing");
    py::list boxes;
    // Stored while still empty; the loop below appends to this same Python list through the local
    // handle.
    self.attr("boxes") = boxes;
    // None and an empty list both fall back to the text_color property.
    py::object digits_colour = text_color.is_none() || !py::bool_(text_color) ? self.attr("text_color") : text_color;
    for (long i = 0; i < code_length(self); ++i) {
        // The size hints are None because update_layout sets box sizes itself; with hints the
        // BoxLayout would overwrite them. Each box gets its own copy of the colour list, so
        // changing one cannot recolour another.
        py::object box = module_global("DigitBox")(
            py::arg("parent_code_input") = self, py::arg("index") = i,
            py::arg("size_hint") = py::make_tuple(py::none(), py::none()), py::arg("font_size") = self.attr("font_size"),
            py::arg("display_color") = list_copy(digits_colour), py::arg("flat_bg") = true);
        if (!bg_color.is_none()) box.attr("set_bg_color")(bg_color);
        boxes.append(box);
        self.attr("add_widget")(box);
    }
    bind_each(self, {{"size", self.attr("update_layout")},
                     {"pos", self.attr("update_layout")},
                     {"font_size", self.attr("update_font_sizes")},
                     {"box_spacing", self.attr("update_spacing")}});
    // The handlers above react only to later changes, so the first sizing has to be requested
    // here.
    schedule_method(self, "update_layout");
}

// Splits the width left after the gaps evenly and limits the height to 1.5 times the box width.
// With 6 boxes, gaps of 10, width 380 and height 80: the gaps take 50, leaving 330, so a box is 55
// wide, min(80, 82.5) = 80 high, and its font is 38 (38.5 cut).
void update_layout(py::object self, const py::args&) {
    const long count = code_length(self);
    const double total_spacing = static_cast<double>(count - 1) * number_of(self, "box_spacing");
    // The floor of 40 dp keeps box widths positive when the gaps use up the row; the boxes may
    // then reach past its edge.
    const double available = std::max(tk::dp(40), number_of(self, "width") - total_spacing);
    const double box_width = available / static_cast<double>(count);
    const double box_height = std::min(number_of(self, "height"), box_width * 1.5);
    const long fs = font_for(box_width, box_height);
    for (py::handle box : boxes_of(self)) {
        box.attr("size") = py::make_tuple(box_width, box_height);
        box.attr("font_size") = fs;
        // The digit is drawn by the box's label, which has a font size of its own beside that of
        // the box.
        box.attr("set_display_font_size")(fs);
    }
}

// A new font_size on the row only triggers this; the value set on each box comes from that box's
// current width and height, by the same rule as in update_layout.
void update_font_sizes(py::object self, const py::args&) {
    for (py::handle box : boxes_of(self)) {
        const long fs = font_for(number_of(box, "width"), number_of(box, "height"));
        box.attr("font_size") = fs;
        box.attr("set_display_font_size")(fs);
    }
}

// Called by the inner input one tick after a digit was typed. At the last box, index 5 of 6, next
// is 6 and no such box exists, so that box gives up the focus instead.
void focus_next(py::object self, long index) {
    py::list boxes = boxes_of(self);
    const long next = index + 1;
    if (next < static_cast<long>(boxes.size())) {
        boxes[next].attr("focus") = true;
    } else {
        boxes[index].attr("focus") = false;
    }
}

// Called on backspace in a box that is already empty, so one key press both moves back and
// deletes: from empty box 3 the focus goes to box 2 and its digit is cleared. From box 0 nothing
// happens.
void focus_previous(py::object self, long index) {
    const long previous = index - 1;
    if (previous < 0) return;
    py::object box = boxes_of(self)[previous];
    box.attr("focus") = true;
    set_digit(box, py::str(""));
}

// The digits of the boxes in order; an empty box adds nothing, and only ASCII digits count.
py::str get_code(py::object self) {
    // Gaps close up: boxes holding 1, nothing and 3 give "13". That is why is_complete can simply
    // compare the length with code_length.
    py::str joined("");
    for (py::handle box : boxes_of(self)) joined = joined + box.attr("input").attr("text").attr("strip")();
    return code_digits_of(joined);
}

// Spreads a code over the row from the first box, whichever box received it. For the digits 1234
// and a length of 6, boxes 0 to 3 are filled, boxes 4 and 5 are emptied and box 4 gets the focus.
void set_code_from_string(py::object self, const py::object& value) {
    py::str all = code_digits_of(value);
    const long length = code_length(self);
    // Surplus digits are dropped: 12345678 becomes 123456 for a length of 6.
    py::str digits = all[py::slice(0, length, 1)];
    const auto filled = static_cast<long>(py::len(digits));
    py::list boxes = boxes_of(self);
    for (long i = 0; i < static_cast<long>(boxes.size()); ++i) {
        // Boxes past the last digit are written too, so nothing of an earlier code remains.
        set_digit(boxes[i], i < filled ? py::object(digits[py::int_(i)]) : py::object(py::str("")));
    }
    if (filled < length) {
        // The number of digits is also the index of the first empty box. This counts on the row
        // having code_length boxes, as built in init_code_input.
        boxes[filled].attr("focus") = true;
        return;
    }
    // A complete code leaves no box focused, also when the paste went into an earlier box.
    for (py::handle box : boxes) box.attr("focus") = false;
}

void focus_first(py::object self) {
    py::list boxes = boxes_of(self);
    if (!boxes.empty()) boxes[0].attr("focus") = true;
}

}  // namespace

// BoxLayout must already be in the module here, while DigitBox is looked up by name only when a
// row is constructed.
void declare_code_input(py::module_& m) {
    tk::ClassBuilder row("VerificationCodeInput", py::str(m.attr("__name__")), {m.attr("BoxLayout")});
    row.attribute("code_length", integer_property(6))
        .attribute("font_size", number_property(tk::dp(28)))
        .attribute("box_spacing", number_property(tk::dp(10)))
        .attribute("box_size_ratio", number_property(0.12))
        .attribute("text_color", list_property(numbers({1, 1, 1, 1})))
        .attribute("background_color", list_property(numbers({0.15, 0.18, 0.25, 1})))
        .attribute("cursor_color", list_property(numbers({1, 1, 1, 1})))
        .init(&init_code_input)
        .method("update_spacing", [](py::object self, const py::args&) { self.attr("spacing") = self.attr("box_spacing"); })
        .method("update_font_sizes", &update_font_sizes)
        .method("update_layout", &update_layout)
        .method("focus_first", &focus_first)
        .method("focus_next", &focus_next, py::arg("self"), py::arg("index"))
        .method("focus_previous", &focus_previous, py::arg("self"), py::arg("index"))
        .method("get_code", &get_code)
        .method("is_complete",
                [](py::object self) { return static_cast<long>(py::len(get_code(self))) == code_length(self); })
        .method("clear_code",
                [](py::object self) {
                    for (py::handle box : boxes_of(self)) set_digit(box, py::str(""));
                    focus_first(self);
                })
        .method("set_code_from_string", &set_code_from_string, py::arg("self"), py::arg("value"))
        .method("set_bg_color",
                [](py::object self, const py::object& rgba) {
                    for (py::handle box : boxes_of(self)) box.attr("set_bg_color")(rgba);
                },
                py::arg("self"), py::arg("rgba"))
        .method("set_text_color",
                [](py::object self, const py::object& rgba) {
                    // Recolours the labels; the text of the inner inputs themselves is
                    // transparent.
                    for (py::handle box : boxes_of(self)) box.attr("set_display_color")(rgba);
                },
                py::arg("self"), py::arg("rgba"))
        .method("set_cursor_color",
                [](py::object self, const py::object& rgba) {
                    // The inner inputs start with a transparent cursor, so this is what makes it
                    // visible. Each gets its own copy of the list.
                    for (py::handle box : boxes_of(self)) box.attr("input").attr("cursor_color") = list_copy(rgba);
                },
                py::arg("self"), py::arg("rgba"));
    m.attr("VerificationCodeInput") = row.build();
}

}  // namespace quorv::widgetset
