#pragma once
// Filling a list with many widgets without holding the UI thread: a slice of them at once,
// then one slice per frame from chained clock callbacks, until every item has its widget.
//
// A Kivy widget of a dozen parts costs milliseconds to build and as much again in the frame
// that first draws it, so a list of dozens built in one go stops the game for seconds. Each
// widget still to come holds its place in the container with an empty widget of its height:
// the container keeps its final size from the start, so no widget already there moves (and
// is laid out and drawn anew) when the next ones arrive.
//
// A fill belongs to an owner widget (a panel), which runs at most one: starting a fill stops
// the owner's fill before it, and a fill stops when its owner leaves its parent or when the
// places it holds are taken out of the container (the list was emptied). A stopped fill adds
// no widget after the call that stopped it. The fill's state is a Python object
// (types.SimpleNamespace) that the clock holds through functools.partial between slices, so
// the collector sees everything it keeps alive.
#include <pybind11/pybind11.h>

#include <cstddef>

namespace quorv::toolkit {

namespace py = pybind11;

// Stops `owner`'s fill, then adds make_widget(item) to `container` for each of `items` in
// their order: `per_slice` of them before it returns, `per_slice` more at each later frame.
// Until its widget comes, each item holds its place with an empty widget of `height`, whose
// height the widget takes. `make_widget` is a bound method or partial(function, state) (see
// callbacks.hpp); it builds each widget whole (data and styles), since the widget is drawn in
// the frame it is added. `container` is a layout of one column of widgets of fixed height.
void fill_in_slices(const py::object& owner, const py::object& container, const py::list& items,
                    const py::object& make_widget, std::size_t per_slice, double height);

// Stops `owner`'s fill, if it runs one; the places still held are given up.
void cancel_fill(const py::object& owner);

// The containers of the fills running now, in any owner.
py::list running_fill_containers();

// True while `owner` has a fill with items left (into `container`, when one is given).
bool fill_running(const py::object& owner, const py::handle& container = py::handle());

}  // namespace quorv::toolkit
