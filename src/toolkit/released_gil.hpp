#pragma once
// Releasing the GIL for a scope, on any thread, daemon threads included.
#include <pybind11/pybind11.h>

namespace quorv::toolkit {

// As py::gil_scoped_release, for a scope that may still be open when the interpreter
// finalizes. The interpreter ends any thread but its main one that takes the GIL back then,
// by unwinding its stack, and an unwinding that meets a noexcept destructor (as
// py::gil_scoped_release's is) aborts the process. A thread that finds the interpreter
// finalizing stays here instead until the process ends; one that was already waiting for the
// GIL when it began is let unwind through this destructor.
class ReleasedGil {
public:
    ReleasedGil();
    ~ReleasedGil() noexcept(false);
    ReleasedGil(const ReleasedGil&) = delete;
    ReleasedGil& operator=(const ReleasedGil&) = delete;

private:
    bool main_thread_;
    PyThreadState* state_;
};

}  // namespace quorv::toolkit
