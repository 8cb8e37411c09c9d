#include "toolkit/long_lived_objects.hpp"

#include <bitset>

namespace quorv::toolkit {

namespace py = pybind11;

void set_aside_lasting_objects(LastingSince moment, GarbageLeft left) {
    static std::bitset<2> done;  // the UI thread's, under the GIL
    const auto index = static_cast<std::size_t>(moment);
    if (done.test(index)) return;
    done.set(index);
    py::module_ gc = py::module_::import("gc");
    if (left == GarbageLeft::YoungOnly) {
        gc.attr("collect")(1);  // the two young generations
    } else {
        gc.attr("collect")();  // walks only what came since the last moment set aside
    }
    gc.attr("freeze")();
}

void collect_all_garbage() { py::module_::import("gc").attr("collect")(); }

}  // namespace quorv::toolkit
