#include "toolkit/long_lived_objects.hpp"

#include <bitset>

namespace quorv::toolkit {

namespace py = pybind11;

namespace {

// A full pass. What it frees runs its weak references' callbacks, which can let go of more
// (Kivy's bindings of the freed widgets' properties to the display metrics): a pass after one
// that freed anything frees that too.
void collect_all(const py::module_& gc) {
    if (gc.attr("collect")().cast<long>() > 0) gc.attr("collect")();
}

}  // namespace

void set_aside_lasting_objects(LastingSince moment, GarbageLeft left) {
    static std::bitset<2> done;  // the UI thread's, under the GIL
    const auto index = static_cast<std::size_t>(moment);
    if (done.test(index)) return;
    done.set(index);
    py::module_ gc = py::module_::import("gc");
    if (left == GarbageLeft::YoungOnly) {
        gc.attr("collect")(1);  // the two young generations
    } else {
        collect_all(gc);  // walks only what came since the last moment set aside
    }
    gc.attr("freeze")();
}

void collect_all_garbage() { collect_all(py::module_::import("gc")); }

}  // namespace quorv::toolkit
