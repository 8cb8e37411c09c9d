/*
 * Puts one handler on the window's three touch events and takes it off again. The returned state
 * carries that handler, which release_presses needs for the unbinding and as the sign that the
 * hold is still on.
 */
#include "quorvan/popups/held_presses.hpp"

#include "quorvan/module_state.hpp"
#include "toolkit/callbacks.hpp"

namespace quorv::quorvan::popups {

namespace {

constexpr const char* kTouchEvents[] = {"on_touch_down", "on_touch_move", "on_touch_up"};

// The window's handler: (window, touch) from the event; true takes the press.
bool take_covered_press(const py::object& covers, const py::object& /*window*/, const py::object& touch) {
    return covers.is_none() || py::bool_(covers(touch));
}

py::kwargs on_every_touch_event(const py::object& handler) {
    py::kwargs events;
    for (const char* event : kTouchEvents) events[event] = handler;
    return events;
}

}  // namespace

py::object hold_presses(const py::object& covers) {
    // Never deleted, so no Python reference is dropped after the interpreter has shut down.
    static auto* take = new py::object(py::cpp_function(&take_covered_press, py::name("take_covered_press")));
    py::kwargs fields;
    fields["handler"] = toolkit::bind_partial(*take, covers);
    py::object hold = toolkit::make_state(fields);
    global("Window").attr("bind")(**on_every_touch_event(hold.attr("handler")));
    return hold;
}

void release_presses(const py::object& hold) {
    // This local reference keeps the handler for the unbinding after the field is set to None,
    // which marks the hold as released.
    const py::object handler = hold.attr("handler");
    if (handler.is_none()) return;
    hold.attr("handler") = py::none();
    global("Window").attr("unbind")(**on_every_touch_event(handler));
}

}  // namespace quorv::quorvan::popups
