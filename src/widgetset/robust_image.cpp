// RobustImage: an asynchronous image that switches once to its fallback source when a load
// fails (a local source that names no file included), or blanks out when it has none.
#include "toolkit/class_builder.hpp"
#include "toolkit/ui_thread.hpp"
#include "widgetset/class_declaration.hpp"
#include "widgetset/picker_code_avatar.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;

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

// AsyncImage gives up on a local source that names no file without an error event: that
// counts as a failed load too. Runs after AsyncImage's own handler of the source.
void check_found(py::object self, const py::args&) {
    if (py::bool_(self.attr("source")) && self.attr("_found_source").is_none()) {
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
            bind_each(self, {{"on_error", self.attr("_on_error")}, {"source", self.attr("_check_found")}});
            self.attr("_check_found")();
        })
        .method("_on_error", [](py::object self, const py::args&) { tk::schedule_once(self.attr("_apply_fallback"), 0.0); })
        .method("_check_found", &check_found)
        .method("_apply_fallback", &apply_fallback);
    m.attr("RobustImage") = image.build();
}

}  // namespace quorv::widgetset
