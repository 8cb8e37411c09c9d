// _BareTextInput: a text field without backgrounds whose centred text stays in the middle;
// _DebouncedPasteInner: the same field dropping a second paste within 0.1 s of the first.
#include <algorithm>

#include "toolkit/class_builder.hpp"
#include "toolkit/ui_thread.hpp"
#include "widgetset/input_menu_selectors.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;

constexpr double kPasteWindow = 0.1;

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
    builder.attribute("_h_center", py::bool_(false)).init(&init_bare).method("_recenter_h", &recenter_h);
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
                        py::module_::import("builtins").attr("super")(*cls, self).attr("paste")();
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
