/*
 * Gives up the GIL for a scope and takes it back at its end.
 */
#include "toolkit/released_gil.hpp"

#include <chrono>
#include <thread>

namespace quorv::toolkit {

namespace {

[[noreturn]] void stay_until_the_process_ends() {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace

ReleasedGil::ReleasedGil() : main_thread_(_PyOS_IsMainThread() != 0), state_(PyEval_SaveThread()) {}

ReleasedGil::~ReleasedGil() noexcept(false) {
    // Must precede the restore, which could end this thread; the main thread goes on, since
    // finalization needs it.
    if (!main_thread_ && _Py_IsFinalizing()) stay_until_the_process_ends();
    PyEval_RestoreThread(state_);
}

}  // namespace quorv::toolkit
