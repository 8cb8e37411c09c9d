// RobustImage: an asynchronous image that switches once to its fallback source whenever a load
// fails (a local source that names no file, an address that failed before included), or
// blanks out when it has none.
#include "toolkit/class_builder.hpp"
#include "toolkit/module_imports.hpp"
#include "toolkit/ui_thread.hpp"
#include "widgetset/class_declaration.hpp"
#include "widgetset/picker_code_avatar.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;

// Checked at every texture change, the frames of an animated avatar included.
PYBIND11_CONSTINIT tk::HeldModule kivy_loader("kivy.loader");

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
        .init([](py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
            super_init(self, kwargs);
            bind_each(self, {{"on_error", self.attr("_on_error")},
                             {"source", self.attr("_check_loaded")},
                             {"texture", self.attr("_check_loaded")}});
            self.attr("_check_loaded")();
        })
        .method("_on_error", [](py::object self, const py::args&) { tk::schedule_once(self.attr("_apply_fallback"), 0.0); })
        .method("_check_loaded", &check_loaded)
        .method("_apply_fallback", &apply_fallback);
    m.attr("RobustImage") = image.build();
}

}  // namespace quorv::widgetset
