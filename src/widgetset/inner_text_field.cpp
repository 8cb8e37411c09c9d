// _BareTextInput: a text field without backgrounds whose centred text stays in the middle,
// holding no lone surrogate and at most kMostCharacters; _DebouncedPasteInner: the same field
// dropping a second paste within 0.1 s of the first.
#include <algorithm>
#include <memory>
#include <string>

#include "toolkit/class_builder.hpp"
#include "toolkit/lone_surrogates.hpp"
#include "toolkit/ui_thread.hpp"
#include "widgetset/input_menu_selectors.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;

constexpr double kPasteWindow = 0.1;

// Far more than a player types into any field of the game (an address, a nickname, a chat
// line, a feedback mail), far fewer than would stall the field and whatever stores or shows
// its text (a pasted megabyte).
constexpr Py_ssize_t kMostCharacters = 2000;

// `text` without its lone surrogates (no line of the field can draw one: the field would end
// the game when it measures the line) and cut to `room` code points.
py::str admitted(const py::str& text, Py_ssize_t room) {
    PyObject* raw = text.ptr();
    const int kind = PyUnicode_KIND(raw);
    const void* data = PyUnicode_DATA(raw);
    const Py_ssize_t length = PyUnicode_GET_LENGTH(raw);
    std::u32string kept;
    bool changed = false;
    for (Py_ssize_t at = 0; at < length; ++at) {
        if (static_cast<Py_ssize_t>(kept.size()) == room) {
            changed = true;
            break;
        }
        const Py_UCS4 c = PyUnicode_READ(kind, data, at);
        if (tk::is_surrogate(c)) {
            changed = true;
        } else {
            kept.push_back(c);
        }
    }
    if (!changed) return text;
    PyObject* made = PyUnicode_FromKindAndData(PyUnicode_4BYTE_KIND, kept.data(), static_cast<Py_ssize_t>(kept.size()));
    if (made == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(made);
}

py::object super_of(const std::shared_ptr<py::object>& cls, const py::object& self) {
    return py::module_::import("builtins").attr("super")(*cls, self);
}

// Typing, pasting and undoing insert here: what the field has no room for is left out.
void insert_text(const std::shared_ptr<py::object>& cls, py::object self, py::object substring, const py::object& from_undo) {
    if (PyBytes_Check(substring.ptr())) substring = substring.attr("decode")("utf8");
    if (PyUnicode_Check(substring.ptr())) {
        const Py_ssize_t room = kMostCharacters - static_cast<Py_ssize_t>(py::len(self.attr("text")));
        substring = admitted(py::reinterpret_borrow<py::str>(substring), std::max<Py_ssize_t>(room, 0));
        if (py::len(substring) == 0) return;
    }
    super_of(cls, self).attr("insert_text")(substring, from_undo);
}

// A whole new text (set as `text`, or the text drawn again) comes here alone; an insertion or
// deletion brings its lines along, already admitted.
void refresh_text(const std::shared_ptr<py::object>& cls, py::object self, py::object text, const py::args& largs) {
    if (py::len(largs) <= 1 && PyUnicode_Check(text.ptr())) {
        text = admitted(py::reinterpret_borrow<py::str>(text), kMostCharacters);
    }
    super_of(cls, self).attr("_refresh_text")(text, *largs);
}

void init_bare(py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
    for (const char* key : {"background_normal", "background_active", "background_disabled_normal"}) kwargs[key] = "";
    kwargs["background_color"] = numbers({0, 0, 0, 0});
    const bool centred = kwargs.contains("halign") && py::str("center").equal(kwargs["halign"]);
    self.attr("_h_center") = centred;
    super_init(self, kwargs);
    if (centred) schedule_method(self, "_recenter_h");
}

// The toolkit centres typed text and hint alike inside the padded width (Kivy 2.3.1 offsets each
// line by half the free width), so the text stands in the middle of the whole field once the
// side paddings are equal: the narrower side is kept on both.
void recenter_h(py::object self, const py::args&) {
    if (!py::bool_(self.attr("_h_center"))) return;
    py::list padding = list_copy(self.attr("padding"));
    const double side = std::min(item(padding, 0), item(padding, 2));
    py::list even = numbers({side, item(padding, 1), side, item(padding, 3)});
    if (!padding.equal(even)) self.attr("padding") = even;
}

py::object build_bare_text_input(const py::module_& m) {
    tk::ClassBuilder builder("_BareTextInput", module_name(m), {m.attr("TextInput")});
    auto cls = builder.class_slot();
    builder.attribute("_h_center", py::bool_(false))
        .init(&init_bare)
        .method("_recenter_h", &recenter_h)
        .method(
            "insert_text",
            [cls](py::object self, py::object substring, const py::object& from_undo) {
                insert_text(cls, std::move(self), std::move(substring), from_undo);
            },
            py::arg("self"), py::arg("substring"), py::arg("from_undo") = false)
        .method("_refresh_text", [cls](py::object self, py::object text, const py::args& largs) {
            refresh_text(cls, std::move(self), std::move(text), largs);
        });
    return builder.build();
}

py::object build_debounced_paste_inner(const py::module_& m, const py::object& bare) {
    tk::ClassBuilder builder("_DebouncedPasteInner", module_name(m), {bare});
    auto cls = builder.class_slot();
    builder.attribute("_paste_lock", py::bool_(false))
        .method("paste",
                [cls](py::object self) {
                    if (py::bool_(self.attr("_paste_lock"))) return;
                    self.attr("_paste_lock") = true;
                    py::object release = self.attr("_release_paste_lock");
                    try {
                        super_of(cls, self).attr("paste")();
                    } catch (...) {
                        // A failed paste must not leave the field locked for good.
                        tk::schedule_once(release, kPasteWindow);
                        throw;
                    }
                    tk::schedule_once(release, kPasteWindow);
                })
        .method("_release_paste_lock", [](py::object self, const py::args&) { self.attr("_paste_lock") = false; });
    return builder.build();
}

}  // namespace

void declare_inner_text_fields(py::module_& m) {
    py::object bare = build_bare_text_input(m);
    m.attr("_BareTextInput") = bare;
    m.attr("_DebouncedPasteInner") = build_debounced_paste_inner(m, bare);
}

}  // namespace quorv::widgetset
