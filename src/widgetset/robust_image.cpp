// RobustImage: an asynchronous image that switches once to its fallback source whenever a load
// fails (a local source that names no file, an address that failed before included), or
// blanks out when it has none. Every picture it shows comes in through load_picture.
#include "core/picture/picture_address.hpp"
#include "toolkit/class_builder.hpp"
#include "toolkit/module_imports.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/ui_thread.hpp"
#include "widgetset/class_declaration.hpp"
#include "widgetset/picker_code_avatar.hpp"
#include "widgetset/picture_loading.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;

// Checked at every texture change, the frames of an animated avatar included.
PYBIND11_CONSTINIT tk::HeldModule kivy_loader("kivy.loader");
PYBIND11_CONSTINIT tk::HeldModule kivy_image_widgets("kivy.uix.image");
PYBIND11_CONSTINIT tk::HeldModule kivy_resources("kivy.resources");

void base_load_source(const py::object& self) { kivy_image_widgets.get().attr("AsyncImage").attr("_load_source")(self); }

// AsyncImage's load of the source, with the image loader's work done by load_picture. An
// address that no picture is taken from is not handed to the loader at all: it fails at
// once, as a local source that names no file does.
void load_source(py::object self, const py::args&) {
    py::object source = self.attr("source");
    if (!py::bool_(source)) return base_load_source(self);
    const std::string text = py::str(source);
    const py::str site(self.attr("site_address"));
    py::object found = source;
    if (!core::picture::has_scheme(text)) {
        found = kivy_resources.get().attr("resource_find")(source);
        if (found.is_none()) return base_load_source(self);
    } else if (!core::picture::is_picture_address(text, site.cast<std::string>())) {
        tk::log_warning("The picture %r is not shown: its address is not one pictures are taken from.", source);
        self.attr("_clear_core_image")();
        return;
    }
    self.attr("_found_source") = found;
    py::object callback = py::module_::import("functools").attr("partial")(
        py::cpp_function(&load_picture, py::arg("source"), py::arg("site")), py::arg("site") = site,
        py::arg("nocache") = self.attr("nocache"), py::arg("mipmap") = self.attr("mipmap"));
    py::object image = kivy_loader.get().attr("Loader").attr("image")(
        found, py::arg("load_callback") = callback, py::arg("nocache") = self.attr("nocache"),
        py::arg("mipmap") = self.attr("mipmap"), py::arg("anim_delay") = self.attr("anim_delay"));
    self.attr("_coreimage") = image;
    image.attr("bind")(py::arg("on_load") = self.attr("_on_source_load"),
                       py::arg("on_error") = self.attr("_on_source_error"),
                       py::arg("on_texture") = self.attr("_on_tex_change"));
    self.attr("texture") = image.attr("texture");
}

void apply_fallback(py::object self, const py::args&) {
    if (py::bool_(self.attr("_in_fallback"))) return;
    py::object fallback = self.attr("fallback_source");
    if (!py::bool_(fallback)) {
        self.attr("texture") = py::none();
        return;
    }
    if (py::object(self.attr("source")).equal(fallback)) return;  // the fallback itself failed: stop here
    self.attr("_in_fallback") = true;
    try {
        self.attr("source") = fallback;
    } catch (...) {
        self.attr("_in_fallback") = false;
        throw;
    }
    self.attr("_in_fallback") = false;
}

// The image loader keeps its broken-image picture for an address whose download failed and
// hands it over as loaded the next time, without an error event.
bool shows_broken_image(const py::object& self) {
    py::object texture = self.attr("texture");
    return !texture.is_none() && texture.is(kivy_loader.get().attr("Loader").attr("error_image").attr("texture"));
}

// Loads that fail without an error event: a local source that names no file (AsyncImage gives
// up on it) and the loader's broken-image picture. Runs after AsyncImage's own handlers of the
// source and the texture.
void check_loaded(py::object self, const py::args&) {
    if (!py::bool_(self.attr("source"))) return;
    if (self.attr("_found_source").is_none() || shows_broken_image(self)) {
        tk::schedule_once(self.attr("_apply_fallback"), 0.0);
    }
}

}  // namespace

void declare_robust_image(py::module_& m) {
    tk::ClassBuilder image("RobustImage", py::str(m.attr("__name__")), {m.attr("AsyncImage")});
    image.attribute("fallback_source", text_property(""))
        .attribute("_in_fallback", flag_property(false))
        .attribute("site_address", py::str(""))  // the site's web address: pictures on its origin are taken
        .init([](py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
            super_init(self, kwargs);
            bind_each(self, {{"on_error", self.attr("_on_error")},
                             {"source", self.attr("_check_loaded")},
                             {"texture", self.attr("_check_loaded")}});
            self.attr("_check_loaded")();
        })
        .method("_on_error", [](py::object self, const py::args&) { tk::schedule_once(self.attr("_apply_fallback"), 0.0); })
        .method("_load_source", &load_source)
        .method("_check_loaded", &check_loaded)
        .method("_apply_fallback", &apply_fallback);
    m.attr("RobustImage") = image.build();
}

}  // namespace quorv::widgetset
