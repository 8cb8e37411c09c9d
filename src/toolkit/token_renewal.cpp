#include "toolkit/token_renewal.hpp"

#include <mutex>

#include "toolkit/released_gil.hpp"

namespace quorv::toolkit {

namespace {

// One for the process. Each extension module links its own copy of this library, so the
// mutex is kept in pybind11's data shared between modules; it lives as long as the process.
std::mutex& renewal_turns() {
    static std::mutex* const shared = [] {
        constexpr const char* kName = "quorv.token_renewal_turns";
        if (void* found = py::get_shared_data(kName)) return static_cast<std::mutex*>(found);
        return static_cast<std::mutex*>(py::set_shared_data(kName, new std::mutex));
    }();
    return *shared;
}

}  // namespace

bool renew_refused_token(const py::object& token_manager, const std::string& refused) {
    std::mutex& turns = renewal_turns();
    std::unique_lock<std::mutex> turn;
    {
        ReleasedGil unlocked;
        turn = std::unique_lock<std::mutex>(turns);
    }
    const py::object held = token_manager.attr("access_token");
    if (PyObject_IsTrue(held.ptr()) == 1 && py::str(held).cast<std::string>() != refused) return true;
    return PyObject_IsTrue(token_manager.attr("refresh_access_token")().ptr()) == 1;
}

}  // namespace quorv::toolkit
