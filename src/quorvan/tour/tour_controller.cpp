// TourController: walks a list of steps through the TourOverlay, one step at a time.
//
// Displays and retries are clock callbacks. Each carries the generation of the controller at
// the moment it was scheduled; start, next and skip open a new generation, so a callback made
// for a step that has been left, or by a controller whose overlay now serves a newer tour,
// does nothing when it fires.
#include "quorvan/handler_guard.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/tour/tour.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/class_builder.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::tour {

namespace {

constexpr double kMissingRetry = 0.08;  // the target does not exist yet
constexpr double kUnsizedRetry = 0.05;  // it exists but is not laid out yet
constexpr double kBeforeFrame = -1;     // the clock's timeouts: before the next frame is drawn,
constexpr double kAfterFrame = 0;       // and after it

void open_generation(const py::object& self) {
    self.attr("_generation") = py::int_(self.attr("_generation").cast<long long>() + 1);
}

// True while the overlay's buttons call this controller, i.e. no newer tour took them over.
bool drives_overlay(const py::object& self) {
    py::object on_next = self.attr("overlay").attr("_on_next");
    return py::getattr(on_next, "__self__", py::none()).is(self);
}

void display_if_current(const py::object& self, const py::object& step, const py::object& generation,
                        const py::args&) {
    guarded("Tour step", [&] {
        if (!py::object(self.attr("_generation")).equal(generation) || !drives_overlay(self)) return;
        self.attr("_show_step")(step);
    });
}

void schedule_display(const py::object& self, const py::object& step, double delay) {
    py::cpp_function display(&display_if_current, py::name("display_if_current"));
    toolkit::schedule_once(toolkit::bind_partial(display, self, step, self.attr("_generation")), delay);
}

void init_controller(const py::object& self, const py::object& overlay) {
    self.attr("overlay") = overlay;
    self.attr("steps") = py::list();
    self.attr("i") = -1;
    self.attr("_generation") = 0;
    overlay.attr("set_callbacks")(self.attr("next"), self.attr("skip"));
}

void next(const py::object& self) {
    open_generation(self);
    const long long i = self.attr("i").cast<long long>() + 1;
    self.attr("i") = i;
    py::object steps = self.attr("steps");
    if (i >= static_cast<long long>(py::len(steps))) {
        self.attr("overlay").attr("hide")();
        return;
    }
    schedule_display(self, steps[py::int_(i)], 0);
}

void start(const py::object& self, const py::object& steps) {
    self.attr("steps") = steps;
    self.attr("i") = -1;
    open_generation(self);
    self.attr("next")();
}

void skip(const py::object& self) {
    open_generation(self);
    self.attr("overlay").attr("hide")();
    self.attr("steps") = py::list();
    self.attr("i") = -1;
}

bool at_a_step(const py::object& self) {
    const long long i = self.attr("i").cast<long long>();
    return i >= 0 && i < static_cast<long long>(py::len(self.attr("steps")));
}

void refresh(const py::object& self) {
    if (!drives_overlay(self) || !at_a_step(self)) return;
    self.attr("_show_step")(self.attr("steps")[self.attr("i")]);
}

// A resize lays the screens out again in the next frame, before it is drawn; a display asked
// for from there runs once that frame is drawn, when every target has its new place.
void display_after_frame(const py::object& self, const py::object& step, const py::object& generation,
                         const py::args&) {
    if (!py::object(self.attr("_generation")).equal(generation)) return;
    schedule_display(self, step, kAfterFrame);
}

// Shows the shown step again where its target lies after the resize.
void on_window_resize(const py::object& self, const py::args&) {
    if (!drives_overlay(self) || !at_a_step(self)) return;
    py::cpp_function later(&display_after_frame, py::name("display_after_frame"));
    toolkit::schedule_once(
        toolkit::bind_partial(later, self, self.attr("steps")[self.attr("i")], self.attr("_generation")),
        kBeforeFrame);
}

bool not_laid_out(const py::object& width, const py::object& height) {
    return width.cast<double>() <= 1 || height.cast<double>() <= 1;
}

void show_on_overlay(const py::object& self, const py::dict& step, const py::tuple& rect, const py::object& location) {
    const bool is_last = py::object(self.attr("i")).equal(py::int_(py::len(self.attr("steps")) - 1));
    self.attr("overlay").attr("show_step")(rect, step.attr("get")("text", ""), py::arg("is_last") = is_last,
                                           py::arg("location") = location);
}

void show_step(const py::object& self, const py::dict& step) {
    py::object location = step.attr("get")("location", "bottom");
    if (step.contains("get_rect")) {
        py::object rect = step["get_rect"]();
        if (!py::bool_(rect)) return schedule_display(self, step, kMissingRetry);
        py::tuple values(rect);
        if (values.size() != 4) throw py::value_error("get_rect must give four values: x, y, width, height");
        if (not_laid_out(values[2], values[3])) return schedule_display(self, step, kUnsizedRetry);
        return show_on_overlay(self, step, values, location);
    }
    py::object widget = step["get_widget"]();
    if (!py::bool_(widget)) return schedule_display(self, step, kMissingRetry);
    py::object width = widget.attr("width");
    py::object height = widget.attr("height");
    if (not_laid_out(width, height)) return schedule_display(self, step, kUnsizedRetry);
    py::tuple at = widget.attr("to_window")(widget.attr("x"), widget.attr("y"));
    show_on_overlay(self, step, py::make_tuple(at[0], at[1], width, height), location);
}

}  // namespace

void end_tour(const py::object& overlay) {
    if (overlay.is_none()) return;
    py::object skip = py::getattr(overlay, "_on_skip", py::none());
    if (skip.is_none()) {
        overlay.attr("hide")();
    } else {
        skip();
    }
}

void declare_tour_controller(py::module_&) {
    toolkit::ClassBuilder builder("TourController", kModuleName, {toolkit::object_type()});
    builder.plain_init(&init_controller, py::arg("self"), py::arg("overlay"))
        .method("start", &start, py::arg("self"), py::arg("steps"))
        .method("skip", &skip, py::arg("self"))
        .method("next", &next, py::arg("self"))
        .method("_show_step", &show_step, py::arg("self"), py::arg("step"))
        .method("refresh", &refresh, py::arg("self"))
        // Bound as a method, so the window holds it weakly and a replaced controller goes away.
        .method("_on_window_resize", &on_window_resize, py::arg("self"));
    bind_class(builder.build());
}

}  // namespace quorv::quorvan::tour
