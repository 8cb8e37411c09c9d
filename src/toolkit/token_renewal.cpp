#include "toolkit/token_renewal.hpp"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>

#include "toolkit/released_gil.hpp"

namespace quorv::toolkit {

namespace {

// The turns callers take, and the outcome of the last renewal asked for.
struct RenewalTurns {
    std::mutex mutex;
    std::atomic<std::uint64_t> asked{0};  // renewals asked so far
    std::string last_refused;             // guarded by mutex, as is last_renewed
    bool last_renewed = false;
};

// One for the process. Each extension module links its own copy of this library, so the
// turns are kept in pybind11's data shared between modules; they live as long as the process.
RenewalTurns& renewal_turns() {
    static RenewalTurns* const shared = [] {
        constexpr const char* kName = "quorv.token_renewal_turns.v2";
        if (void* found = py::get_shared_data(kName)) return static_cast<RenewalTurns*>(found);
        return static_cast<RenewalTurns*>(py::set_shared_data(kName, new RenewalTurns));
    }();
    return *shared;
}

}  // namespace

SentToken token_sent(std::string token) { return {std::move(token), renewal_turns().asked.load()}; }

bool renew_refused_token(const py::object& token_manager, const SentToken& refused) {
    RenewalTurns& turns = renewal_turns();
    std::unique_lock<std::mutex> turn;
    {
        ReleasedGil unlocked;
        turn = std::unique_lock<std::mutex>(turns.mutex);
    }
    // A renewal of the same token asked since it was sent: so that a refusal signs out once and
    // a failure is not met again by each caller in turn.
    if (turns.asked.load() != refused.renewals_before && turns.last_refused == refused.token) {
        return turns.last_renewed;
    }
    const py::object held = token_manager.attr("access_token");
    if (PyObject_IsTrue(held.ptr()) == 1 && py::str(held).cast<std::string>() != refused.token) return true;
    const bool renewed = PyObject_IsTrue(token_manager.attr("refresh_access_token")().ptr()) == 1;
    turns.last_refused = refused.token;
    turns.last_renewed = renewed;
    turns.asked.fetch_add(1);
    return renewed;
}

}  // namespace quorv::toolkit
