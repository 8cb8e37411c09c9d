// DigitBox: one cell of the code entry, a rounded input whose inner _DigitInner keeps one
// digit, hands pasted runs to its code input and steps back on backspace in an empty box.
#include <string>

#include "core/codeentry/code_digits.hpp"
#include "toolkit/class_builder.hpp"
#include "toolkit/metrics.hpp"
#include "widgetset/class_declaration.hpp"
#include "widgetset/picker_code_avatar.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;

// The two colours are assigned, not defaulted, so they replace whatever the caller passed.
// digit_box stays None until init_box links the input to its box.
void init_inner(py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
    kwargs["foreground_color"] = numbers({0, 0, 0, 0});  // the box's label shows the digit
    kwargs["cursor_color"] = numbers({0, 0, 0, 0});
    super_init(self, kwargs);
    self.attr("digit_box") = py::none();
}

// Passes None through, so one check on the result covers both an input without a box and a box
// without a code input.
py::object code_input_of(const py::object& box) {
    return box.is_none() ? py::object(py::none()) : py::object(box.attr("parent_code_input"));
}

// The focus moves on at the next tick; the code input and the index are read then.
void focus_after_digit(const py::object& inner, const py::args&) {
    py::object box = inner.attr("digit_box");
    py::object code_input = code_input_of(box);
    if (!code_input.is_none()) code_input.attr("focus_next")(box.attr("index"));
}

// Replaces the base insertion completely. Text without digits is dropped, as is anything arriving
// before the box is linked. A single digit overwrites the current one: typing 7 in a box that
// holds 3 leaves 7.
void insert_text(py::object self, const py::object& substring, const py::object&) {
    py::str digits = code_digits_of(substring);
    if (py::len(digits) == 0) return;
    py::object box = self.attr("digit_box");
    if (box.is_none()) return;
    py::object code_input = code_input_of(box);
    // A run of digits goes to the whole row, which refills from its first box and places the focus
    // itself, so no focus step is scheduled. Without a code input only the first digit is kept,
    // below.
    if (py::len(digits) > 1 && !code_input.is_none()) {
        code_input.attr("set_code_from_string")(digits);
        return;
    }
    self.attr("text") = digits[py::int_(0)];
    // The input's own text is transparent, so the digit appears only once the label has been
    // updated.
    box.attr("_sync_label")();
    if (!code_input.is_none()) schedule_step(py::cpp_function(&focus_after_digit, py::name("focus_after_digit")), self);
}

py::object build_digit_inner(const py::module_& m) {
    tk::ClassBuilder inner("_DigitInner", py::str(m.attr("__name__")), {m.attr("_BareTextInput")});
    // The key handler needs its own class for super(), but that class exists only after build().
    // The lambda therefore captures the slot and reads it when a key arrives.
    auto cls = inner.class_slot();
    inner.init(&init_inner)
        .method("insert_text", &insert_text, py::arg("self"), py::arg("substring"), py::arg("from_undo") = false)
        .method("keyboard_on_key_down",
                [cls](py::object self, const py::object& window, const py::object& keycode, const py::object& text,
                      const py::object& modifiers) -> py::object {
                    py::object box = self.attr("digit_box");
                    // Kivy passes the keycode as a pair of number and name; the name is compared
                    // here.
                    if (py::str(keycode[py::int_(1)]).equal(py::str("backspace"))) {
                        // A filled box clears itself and keeps the focus; an empty one hands over
                        // to focus_previous, which also clears the box before. With 1 and 2
                        // entered and the third box focused, two presses delete 2 and then 1.
                        // Returning true reports the key as handled.
                        if (py::len(self.attr("text")) > 0) {
                            self.attr("text") = "";
                            if (!box.is_none()) box.attr("_sync_label")();
                            return py::bool_(true);
                        }
                        py::object code_input = code_input_of(box);
                        if (!code_input.is_none()) {
                            code_input.attr("focus_previous")(box.attr("index"));
                            return py::bool_(true);
                        }
                    }
                    // Other keys take the normal route, as does backspace in an empty box that has
                    // no code input.
                    return import_name("builtins", "super")(*cls, self)
                        .attr("keyboard_on_key_down")(window, keycode, text, modifiers);
                },
                py::arg("self"), py::arg("window"), py::arg("keycode"), py::arg("text"), py::arg("modifiers"));
    return inner.build();
}

// Sets up the box's own attributes, lets the base constructor run, links the inner input back to
// this box and finally adds the label that shows the digit.
void init_box(py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
    self.attr("parent_code_input") = tk::pop_keyword(kwargs, "parent_code_input", py::none());
    py::object display_color = tk::pop_keyword(kwargs, "display_color", py::none());
    self.attr("_display_color") = display_color.is_none() ? numbers({1, 1, 1, 1}) : list_copy(display_color);
    // font_size is read but left in the keywords, so the base constructor receives it as well.
    self.attr("_display_font_size") =
        kwargs.contains("font_size") ? py::object(kwargs["font_size"]) : py::object(py::float_(tk::dp(28)));
    // setdefault lets values given by the caller win over these.
    py::object setdefault = kwargs.attr("setdefault");
    setdefault("multiline", false);
    setdefault("input_filter", "int");
    setdefault("write_tab", false);
    setdefault("padding", numbers({0, 0, 0, 0}));
    super_init(self, kwargs);
    // From here on insert_text and the backspace handler can find their box; until then digit_box
    // is None.
    self.attr("input").attr("digit_box") = self;

    py::dict fill;
    fill["x"] = 0;
    fill["y"] = 0;
    py::object label = module_global("Label")(
        py::arg("text") = "", py::arg("color") = self.attr("_display_color"),
        py::arg("font_size") = self.attr("_display_font_size"), py::arg("halign") = "center",
        py::arg("valign") = "middle", py::arg("size_hint") = py::make_tuple(1, 1), py::arg("pos_hint") = fill);
    // Kivy aligns a label's text within text_size, so without this handler, which copies the size
    // into it, halign and valign would not centre the digit.
    bind_each(label, {{"size", self.attr("_on_label_size")}});
    self.attr("_digit_label") = label;
    self.attr("add_widget")(label);
}

// _make_inner looks up _DigitInner by name when it is called, whereas RoundedInput must already be
// in the module at this point.
py::object build_digit_box(const py::module_& m) {
    tk::ClassBuilder box("DigitBox", py::str(m.attr("__name__")), {m.attr("RoundedInput")});
    box.attribute("index", integer_property(0))
        .init_with_positional({"parent_code_input"}, &init_box)
        .method("_make_inner", [](py::object, const py::kwargs& inner) { return module_global("_DigitInner")(**inner); })
        .method("_on_label_size",
                [](py::object, const py::object& instance, const py::object& size) { instance.attr("text_size") = size; },
                py::arg("self"), py::arg("instance"), py::arg("size"))
        .method("_sync_label", [](py::object self) { self.attr("_digit_label").attr("text") = self.attr("input").attr("text"); })
        .method("set_display_color",
                [](py::object self, const py::object& rgba) {
                    // The box keeps a copy of its own, so a later change to the caller's list does
                    // not alter the stored colour.
                    self.attr("_display_color") = list_copy(rgba);
                    self.attr("_digit_label").attr("color") = rgba;
                },
                py::arg("self"), py::arg("rgba"))
        .method("set_display_font_size",
                [](py::object self, const py::object& size) {
                    self.attr("_display_font_size") = size;
                    self.attr("_digit_label").attr("font_size") = size;
                },
                py::arg("self"), py::arg("size"))
        // The label centres the digit at any size; these stay for callers of the text field's API.
        .method("center_text_vertically", [](py::object) {})
        .method("center_text", [](py::object) {});
    return box.build();
}

}  // namespace

// Shared by the inner input and the code row. A Python str passes straight on; anything else goes
// to require_text. The text is decoded to UTF-32, so the filter sees one element per character
// even outside the basic plane.
py::str code_digits_of(const py::handle& text) {
    if (!PyUnicode_Check(text.ptr())) require_text(text, "a code");
    return py::str(core::codeentry::code_digits(py::cast<std::u32string>(text)));
}

void declare_digit_box(py::module_& m) {
    m.attr("_DigitInner") = build_digit_inner(m);
    m.attr("DigitBox") = build_digit_box(m);
}

}  // namespace quorv::widgetset
