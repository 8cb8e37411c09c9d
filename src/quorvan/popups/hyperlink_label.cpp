// HyperlinkLabel: a label that shows one link in its own colour and opens the address when
// the link is pressed.
#include <cmath>
#include <string>

#include "quorvan/handler_guard.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popups.hpp"
#include "toolkit/class_builder.hpp"

namespace quorv::quorvan::popups {

namespace {

namespace tk = quorv::toolkit;

py::str color_to_hex(const py::object&, const py::object& color) {
    py::list parts;
    for (py::handle component : color) parts.append(py::int_(static_cast<long>(std::trunc(component.cast<double>() * 255))));
    return py::str("#{:02x}{:02x}{:02x}{:02x}").attr("format")(*parts);
}

// Texts from the server or a nickname go into markup: brackets and ampersands are escaped,
// so they show as typed and can never open or close a tag.
py::str escaped(const py::object& text) { return import_name("kivy.utils", "escape_markup")(py::str(text)); }

// The address back from the anchor's escaped form.
py::str unescaped(const py::str& ref) {
    return ref.attr("replace")("&bl;", "[").attr("replace")("&br;", "]").attr("replace")("&amp;", "&");
}

void set_link_text(const py::object& self, const py::object& text, const py::object& url, const py::object& display_text) {
    const bool has_display = py::isinstance<py::str>(display_text) && py::len(display_text) > 0;
    py::object shown = has_display ? display_text : text;
    py::str colour = self.attr("_color_to_hex")(self.attr("link_color"));
    self.attr("text") = py::str("[color=") + colour + py::str("][ref=") + escaped(url) + py::str("]") + escaped(shown) +
                        py::str("[/ref][/color]");
}

void open_link(const py::object&, const py::object&, const py::object& ref) {
    guarded("open_link", [&] { global("open_urls")(unescaped(py::str(ref))); });
}

void init_label(py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
    super_init(self, kwargs);
    self.attr("markup") = true;
    global("bind_debounced_once")(self, "on_ref_press", self.attr("open_link"), 0.15);
}

}  // namespace

void declare_hyperlink_label(py::module_&) {
    tk::ClassBuilder builder("HyperlinkLabel", kModuleName, {global("Label")});
    py::list link_color;
    for (double part : {0.2, 0.6, 1.0, 1.0}) link_color.append(part);
    builder.attribute("link_color", kivy_property("ListProperty", link_color))
        .init(&init_label)
        .method("_color_to_hex", &color_to_hex, py::arg("self"), py::arg("color"))
        .method("set_link_text", &set_link_text, py::arg("self"), py::arg("text"), py::arg("url"),
                py::arg("display_text") = py::none())
        .method("open_link", &open_link, py::arg("self"), py::arg("instance"), py::arg("ref"));
    bind_class(builder.build());
}

}  // namespace quorv::quorvan::popups
