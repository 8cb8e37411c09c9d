#include "toolkit/sliced_fill.hpp"

#include <pybind11/gil_safe_call_once.h>

#include <algorithm>
#include <cstdint>

#include "toolkit/callbacks.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::toolkit {

namespace {

constexpr const char* kFillAttribute = "_fill";

// The collector is paused while a slice is built: the thousands of objects each widget makes
// would otherwise set off collections that walk every object of the game, several per slice.
// The young objects are examined once the collector runs again, in one collection.
class CollectorPause {
public:
    CollectorPause() : was_enabled_(PyGC_Disable() == 1) {}
    ~CollectorPause() {
        if (was_enabled_) PyGC_Enable();
    }
    CollectorPause(const CollectorPause&) = delete;
    CollectorPause& operator=(const CollectorPause&) = delete;

private:
    bool was_enabled_;
};

py::object owners_fill(const py::handle& owner) { return py::getattr(owner, kFillAttribute, py::none()); }

bool running(const py::handle& fill) { return !fill.is_none() && !py::bool_(fill.attr("stopped")); }

// The fills running now, in every owner, by their identity (a fill's state is not hashable).
py::dict& running_fills() {
    PYBIND11_CONSTINIT static py::gil_safe_call_once_and_store<py::dict> fills;
    return fills.call_once_and_store_result([] { return py::dict(); }).get_stored();
}

py::int_ identity(const py::handle& fill) { return py::int_(reinterpret_cast<std::uintptr_t>(fill.ptr())); }

// A stopped fill gives up the places still held, and lets go of what it would have built.
void stop(const py::handle& fill) {
    fill.attr("stopped") = true;
    running_fills().attr("pop")(identity(fill), py::none());
    py::object container = fill.attr("container");
    const py::list places = fill.attr("places");
    const py::list children = container.attr("children");
    for (std::size_t i = fill.attr("next").cast<std::size_t>(); i < py::len(places); ++i) {
        if (children.contains(places[i])) container.attr("remove_widget")(places[i]);
    }
    fill.attr("items") = py::list();
    fill.attr("places") = py::list();
    fill.attr("make_widget") = py::none();
}

// The empty widgets holding the places of the widgets to come.
py::list hold_places(const py::object& container, std::size_t count, double height) {
    py::object widget_class = py::module_::import("kivy.uix.widget").attr("Widget");
    py::list places;
    for (std::size_t i = 0; i < count; ++i) {
        py::object place = widget_class(py::arg("size_hint_y") = py::none(), py::arg("height") = height);
        container.attr("add_widget")(place);
        places.append(place);
    }
    return places;
}

// `widget` in the place held for it, of the height the place has.
void put_in_place(const py::object& container, const py::object& place, const py::object& widget) {
    const py::object at = container.attr("children").attr("index")(place);
    container.attr("remove_widget")(place);
    widget.attr("height") = place.attr("height");
    container.attr("add_widget")(widget, py::arg("index") = at);
}

void add_slice(const py::object& fill, const py::args&);

void add_next_slice_later(const py::object& fill) {
    schedule_once(bind_partial(py::cpp_function(&add_slice, py::name("add_slice")), fill), 0.0);
}

// Whether the running `fill` still holds `place`; a fill whose container was emptied stops:
// what it held is no longer wanted.
bool holds(const py::object& fill, const py::object& container, const py::handle& place) {
    if (!running(fill)) return false;
    if (container.attr("children").contains(place)) return true;
    stop(fill);
    return false;
}

void add_slice(const py::object& fill, const py::args&) {
    if (!running(fill)) return;
    const py::list items = fill.attr("items");
    const py::list places = fill.attr("places");
    const py::object container = fill.attr("container");
    const py::object make_widget = fill.attr("make_widget");
    std::size_t next = fill.attr("next").cast<std::size_t>();
    const std::size_t end = std::min(py::len(items), next + fill.attr("per_slice").cast<std::size_t>());
    try {
        CollectorPause pause;
        for (; next < end && holds(fill, container, places[next]); ++next) {
            py::object widget = make_widget(items[next]);
            if (!holds(fill, container, places[next])) break;  // the build stopped the fill or emptied the list
            put_in_place(container, places[next], widget);
            fill.attr("next") = next + 1;
        }
    } catch (py::error_already_set&) {
        stop(fill);  // a widget that cannot be built ends its fill, once
        throw;
    }
    if (!running(fill)) return;
    if (next == py::len(items)) {
        stop(fill);
    } else {
        add_next_slice_later(fill);
    }
}

// The owner leaving its parent stops its fill; Kivy passes the owner and its new parent.
void stop_when_removed(const py::object& owner, const py::object& parent) {
    if (parent.is_none()) cancel_fill(owner);
}

}  // namespace

void fill_in_slices(const py::object& owner, const py::object& container, const py::list& items,
                    const py::object& make_widget, std::size_t per_slice, double height) {
    if (!py::hasattr(owner, kFillAttribute)) {
        owner.attr("bind")(py::arg("parent") = py::cpp_function(&stop_when_removed, py::name("stop_when_removed")));
    }
    cancel_fill(owner);
    py::dict state;
    state["container"] = container;
    state["items"] = items;
    state["make_widget"] = make_widget;
    state["per_slice"] = std::max<std::size_t>(per_slice, 1);
    state["next"] = 0;
    state["stopped"] = false;
    state["places"] = hold_places(container, py::len(items), height);
    py::object fill = make_state(py::kwargs(state));
    py::setattr(owner, kFillAttribute, fill);
    running_fills()[identity(fill)] = fill;
    add_slice(fill, py::args());
}

py::list running_fill_containers() {
    py::list containers;
    for (const auto& [key, fill] : running_fills()) containers.append(fill.attr("container"));
    return containers;
}

void cancel_fill(const py::object& owner) {
    py::object fill = owners_fill(owner);
    if (running(fill)) stop(fill);
}

bool fill_running(const py::object& owner, const py::handle& container) {
    py::object fill = owners_fill(owner);
    return running(fill) && (!container || py::object(fill.attr("container")).is(container));
}

}  // namespace quorv::toolkit
