// PasswordField: a masked rounded input with an eye button that shows or hides the password.
#include "toolkit/class_builder.hpp"
#include "toolkit/metrics.hpp"
#include "widgetset/class_declaration.hpp"
#include "widgetset/picker_code_avatar.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;

constexpr double kEyeMinInterval = 0.15;

// Builds the field in a fixed order: keywords are sorted out, the base is initialised, then the
// two children are made and added. The orientation and spacing are refused from callers because
// they are set here.
void init_field(py::object self, py::dict kwargs, const tk::SuperInit& super_init, double default_font_size) {
    for (const char* fixed : {"orientation", "spacing"}) refuse_keyword(kwargs, fixed, "PasswordField");
    // The default of None for both directions turns off Kivy's size hints, so the field keeps its
    // own size instead of a share of its parent.
    py::object size_hint = tk::pop_keyword(kwargs, "size_hint", py::make_tuple(py::none(), py::none()));
    // Taken out before super_init because BoxLayout has no font_size property to receive it; it is
    // set as an attribute afterwards and passed on to the input.
    py::object font_size = tk::pop_keyword(kwargs, "font_size", py::float_(default_font_size));
    kwargs["orientation"] = "horizontal";
    kwargs["spacing"] = tk::dp(3);
    super_init(self, kwargs);
    self.attr("size_hint") = size_hint;
    self.attr("font_size") = font_size;
    self.attr("icon_open") = "images/eye_open.png";
    self.attr("icon_closed") = "images/eye_closed.png";
    // The mask character is read after super_init, so one given as a keyword is already in place.
    py::object input = module_global("RoundedInput")(
        py::arg("hint_text") = "password", py::arg("hint_text_color") = numbers({0.5, 0.5, 0.5, 1.0}),
        py::arg("size_hint") = py::make_tuple(0.8, 1), py::arg("password") = true,
        py::arg("password_mask") = self.attr("mask_char"), py::arg("font_size") = font_size, py::arg("flat_bg") = true);
    // The hints 0.8 and 0.2 split what the spacing leaves: with 300 units left, the input gets 240
    // and the eye 60. The closed icon matches revealed at its default of false.
    py::object button = module_global("RoundedButtonImg")(py::arg("image_source") = self.attr("icon_closed"),
                                                          py::arg("size_hint") = py::make_tuple(0.2, 1));
    // The toggle, the colour setters and the text accessor all reach the children through these
    // two attributes.
    self.attr("password_input") = input;
    self.attr("toggle_btn") = button;
    module_global("bind_debounced_once")(button, "on_press", self.attr("toggle_visibility"), kEyeMinInterval);
    self.attr("add_widget")(input);
    self.attr("add_widget")(button);
}

// Takes extra arguments because Kivy passes the pressed button to an on_press handler. From the
// default state, a press sets revealed to true, password to false and the open icon; the next
// press reverses all three.
void toggle_visibility(py::object self, const py::args&) {
    const bool revealed = !py::bool_(self.attr("revealed"));
    self.attr("revealed") = revealed;
    self.attr("password_input").attr("password") = !revealed;
    self.attr("toggle_btn").attr("image_source") = self.attr(revealed ? "icon_open" : "icon_closed");
}

}  // namespace

void declare_password_field(py::module_& m) {
    // Computed once, when the class is declared, and captured by the initialiser, so it needs sp
    // on the module already.
    const double default_font_size = m.attr("sp")(16).cast<double>();
    tk::ClassBuilder field("PasswordField", py::str(m.attr("__name__")), {m.attr("BoxLayout")});
    field.attribute("revealed", flag_property(false))
        .attribute("mask_char", text_property("*"))
        .attribute("auto_font_scale", number_property(0.4))
        .init([default_font_size](py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
            init_field(std::move(self), std::move(kwargs), super_init, default_font_size);
        })
        .method("toggle_visibility", &toggle_visibility)
        .method("set_bg_color",
                [](py::object self, const py::object& color) { self.attr("password_input").attr("set_bg_color")(color); },
                py::arg("self"), py::arg("color"))
        .method("set_text_color",
                [](py::object self, const py::object& color) { self.attr("password_input").attr("set_text_color")(color); },
                py::arg("self"), py::arg("color"))
        .method("set_btn_color",  // the eye button only
                [](py::object self, const py::object& color) { self.attr("toggle_btn").attr("set_bg_color")(color); },
                py::arg("self"), py::arg("color"))
        .accessor("text", [](py::object self) { return self.attr("password_input").attr("text"); });
    m.attr("PasswordField") = field.build();
}

}  // namespace quorv::widgetset
