// RoundedInputBase: a rounded shell around an inner text field that it stands in for;
// RoundedInput: the same shell around the paste-guarded field.
#include "widgetset/rounded_input.hpp"

#include <string>

#include "toolkit/metrics.hpp"
#include "widgetset/class_declaration.hpp"
#include "widgetset/glass_layers.hpp"
#include "widgetset/input_menu_selectors.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;

// Splits the constructor's keywords between an outer layout and the text field it holds, then
// passes reads and writes of field names on to that field. init_shell calls _make_inner through
// self to get the field, so RoundedInput differs from its base in that one method. The field and
// the glass instructions named here are made before the handlers are bound, because the handlers
// use both. Until `input` is set, forwarded reads raise AttributeError, ordinary writes stay on
// the shell and focus reads as false.
const GlassNames kInputGlass{"_shadow_color",  "_shadow_rect",  "_surface_color", "_surface_rect",
                             "_shimmer_color", "_shimmer_rect", "_border_color",  "_border_line"};

// getattr without the shell's __getattr__ fallback.
py::object plain_attribute(const py::handle& self, const py::str& name) {
    PyObject* value = PyObject_GenericGetAttr(self.ptr(), name.ptr());
    if (value == nullptr) throw py::error_already_set();
    // The generic lookup returns a new reference, which steal takes over without raising the count
    // again.
    return py::reinterpret_steal<py::object>(value);
}

bool is_inner_field_name(const py::handle& name) {
    return module_global("_TEXTINPUT_PROPS").contains(name);
}

py::dict inner_keywords(py::dict& kwargs) {
    py::dict inner;
    // The keys are copied into a list first, since popping from a dict while iterating over it
    // raises an error. A name in _TEXTINPUT_PROPS goes to the field even where the layout has a
    // property of the same name.
    for (py::handle key : py::list(kwargs.attr("keys")())) {
        if (is_inner_field_name(key)) inner[key] = kwargs.attr("pop")(key);
    }
    return inner;
}

void add_inner_defaults(const py::object& self, py::dict& inner) {
    py::object setdefault = inner.attr("setdefault");
    setdefault("font_size", tk::dp(14));
    // init_shell stores text_color before this call, so a colour given to the constructor reaches
    // the field here, ahead of the _on_text_color binding.
    setdefault("foreground_color", list_copy(self.attr("text_color")));
    setdefault("hint_text_color", list_copy(module_global("TEXT_PLACEHOLDER")));
    setdefault("cursor_color", list_copy(module_global("CURSOR_COLOR")));
    setdefault("selection_color", list_copy(module_global("SELECTION_COLOR")));
    setdefault("padding", numbers({tk::dp(16), tk::dp(12), tk::dp(16), tk::dp(12)}));
    setdefault("multiline", false);
    setdefault("write_tab", false);
    // The values above yield to the caller's keywords, but size_hint and pos_hint are overwritten,
    // so the field always starts out filling the shell from its lower left corner.
    inner["size_hint"] = py::make_tuple(1, 1);
    py::dict fill;
    fill["x"] = 0;
    fill["y"] = 0;
    inner["pos_hint"] = fill;
}

void init_shell(py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
    py::object bg_color = tk::pop_keyword(kwargs, "bg_color", py::none());
    py::object text_color = tk::pop_keyword(kwargs, "text_color", py::none());
    py::object flat_bg = tk::pop_keyword(kwargs, "flat_bg", py::bool_(false));
    // Taken out before super_init, so the layout's constructor isn't handed keywords meant for the
    // text field.
    py::dict inner = inner_keywords(kwargs);
    // Without a size hint a parent layout leaves the size alone, so the one set below holds. With
    // width=300 and no height it becomes (300, dp(48)).
    kwargs.attr("setdefault")("size_hint", py::make_tuple(py::none(), py::none()));
    // A width or height given on its own keeps its value inside the default size.
    kwargs.attr("setdefault")("size", py::make_tuple(kwargs.attr("get")("width", tk::dp(260)),
                                                     kwargs.attr("get")("height", tk::dp(48))));
    super_init(self, kwargs);
    // None keeps the class default, a copy of SURFACE_RESTING here and of TEXT_PRIMARY for the
    // text.
    if (!bg_color.is_none()) self.attr("bg_color") = list_copy(bg_color);
    if (!text_color.is_none()) self.attr("text_color") = list_copy(text_color);
    self.attr("flat_bg") = flat_bg;

    add_inner_defaults(self, inner);
    py::object field = self.attr("_make_inner")(**inner);
    // From this assignment on, forward_write sends names in _TEXTINPUT_PROPS to the field instead
    // of the shell.
    self.attr("input") = field;
    self.attr("add_widget")(field);

    const double ratio = module_global("SHIMMER_RATIO").cast<double>();
    // Kivy draws canvas.before ahead of the children, so the field's text lies on top of the
    // glass.
    create_glass(self, self.attr("canvas").attr("before"), kInputGlass, box_of(self), number_of(self, "corner_radius"),
                 ratio,
                 {module_global("SHADOW_COLOR"), self.attr("bg_color"), module_global("SHIMMER_COLOR"),
                  module_global("BORDER_RESTING"), module_global("BORDER_WIDTH_REST").cast<double>()});

    py::object refresh = self.attr("_refresh");
    py::object visibility = self.attr("_on_visibility");
    bind_each(self, {{"pos", refresh},
                     {"size", refresh},
                     {"corner_radius", refresh},
                     {"flat_bg", refresh},
                     {"error", self.attr("_on_error")},
                     {"show_shadow", visibility},
                     {"show_shimmer", visibility},
                     {"bg_color", self.attr("_on_bg_color")},
                     {"text_color", self.attr("_on_text_color")}});
    // These two are watched on the field, so _on_focus and _on_disabled get the field, not the
    // shell, as their instance.
    bind_each(field, {{"focus", self.attr("_on_focus")}, {"disabled", self.attr("_on_disabled")}});
    // States given to the constructor were set before the bindings: show them as a change would.
    if (py::bool_(self.attr("error"))) self.attr("_on_error")(field, true);
    // The disabled look is applied one tick later, so it covers an error border painted just
    // above.
    if (py::bool_(field.attr("disabled"))) self.attr("_on_disabled")(field, true);
    schedule_method(self, "_refresh");
}

// Names of the inner field the shell lacks are read from the field once it exists.
py::object forward_read(py::object self, const py::str& name) {
    const std::string text = name;
    // Underscored names are never asked of the field, so hasattr for an instruction such as
    // _shadow_color answers for the shell alone. This method runs only after the normal lookup has
    // failed, so a missing `input` ends here too.
    if (text.starts_with('_') || text == "input") throw py::attribute_error(text);
    py::object field = stored_input(self);
    if (field.is_none()) throw py::attribute_error(text);
    try {
        return field.attr(name);
    } catch (const py::error_already_set& error) {
        if (!error.matches(PyExc_AttributeError)) throw;
        // It has to stay an AttributeError for hasattr and getattr with a default to work on the
        // shell. Other errors from the field pass through unchanged.
        throw py::attribute_error(text);
    }
}

// Inner field names written on the shell reach the field once it exists.
void forward_write(py::object self, const py::str& name, const py::object& value) {
    if (is_inner_field_name(name)) {
        py::object field = stored_input(self);
        if (!field.is_none()) {
            if (PyObject_SetAttr(field.ptr(), name.ptr(), value.ptr()) == 0) return;
            if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw py::error_already_set();
            // The field refused the name, so the shell tries it next. The pending error must be
            // cleared first, or a successful write below would return with an error still set.
            PyErr_Clear();
        }
    }
    // Kivy properties are descriptors, so the generic setter still dispatches their changes. A
    // plain setattr on self would enter this method again without end.
    if (PyObject_GenericSetAttr(self.ptr(), name.ptr(), value.ptr()) != 0) throw py::error_already_set();
}

py::object read_focus(py::object self) {
    try {
        // Without a field this asks none for focus, which raises AttributeError and so reads as
        // false. Letting that error out of the accessor would send Python on to __getattr__.
        return stored_input(self).attr("focus");
    } catch (const py::error_already_set& error) {
        if (!error.matches(PyExc_AttributeError)) throw;
        return py::bool_(false);
    }
}

void write_focus(py::object self, const py::object& value) {
    py::object field = stored_input(self);
    // A write before the field exists is dropped, not kept for later.
    if (field.is_none()) return;
    if (PyObject_SetAttrString(field.ptr(), "focus", value.ptr()) != 0) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw py::error_already_set();
        PyErr_Clear();
    }
}

py::object make_field(const char* field_class, const py::kwargs& inner) { return module_global(field_class)(**inner); }

py::object build_shell(const py::module_& m) {
    tk::ClassBuilder builder("RoundedInputBase", module_name(m), {m.attr("FloatLayout")});
    // The palette lists are copied so that the defaults don't share them. FOCUS_BRIGHTEN and
    // DISABLED_DARKEN are plain class attributes read through self, so a subclass can set its own
    // factors.
    builder.attribute("bg_color", list_property(list_copy(m.attr("SURFACE_RESTING"))))
        .attribute("text_color", list_property(list_copy(m.attr("TEXT_PRIMARY"))))
        .attribute("corner_radius", property("NumericProperty", m.attr("CORNER_RADIUS")))
        .attribute("error", flag_property(false))
        .attribute("show_shadow", flag_property(true))
        .attribute("show_shimmer", flag_property(true))
        .attribute("flat_bg", flag_property(false))
        .attribute("FOCUS_BRIGHTEN", py::float_(1.15))
        .attribute("DISABLED_DARKEN", py::float_(0.6))
        .attribute("input", property("ObjectProperty", py::none()))
        .init(&init_shell)
        .method("_make_inner", [](py::object, const py::kwargs& inner) { return make_field("_BareTextInput", inner); })
        .accessor("focus", &read_focus, &write_focus)
        .method("__getattr__", &forward_read, py::arg("self"), py::arg("name"))
        .method("__setattr__", &forward_write, py::arg("self"), py::arg("name"), py::arg("value"));
    add_rounded_input_look(builder);
    return builder.build();
}

}  // namespace

py::object stored_input(const py::handle& shell) {
    try {
        return plain_attribute(shell, py::str("input"));
    } catch (const py::error_already_set& error) {
        // A missing `input` counts the same as one that is still none; other errors are passed on.
        if (!error.matches(PyExc_AttributeError)) throw;
        return py::none();
    }
}

void declare_rounded_inputs(py::module_& m) {
    py::object shell = build_shell(m);
    m.attr("RoundedInputBase") = shell;
    tk::ClassBuilder rounded("RoundedInput", module_name(m), {shell});
    rounded.method("_make_inner",
                   [](py::object, const py::kwargs& inner) { return make_field("_DebouncedPasteInner", inner); });
    m.attr("RoundedInput") = rounded.build();
}

}  // namespace quorv::widgetset
