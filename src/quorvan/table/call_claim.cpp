#include "quorvan/table/call_claim.hpp"

#include <algorithm>
#include <mutex>
#include <optional>

#include "quorvan/module_state.hpp"
#include "toolkit/released_gil.hpp"

namespace quorv::quorvan::table {

namespace {

struct Claims {
    std::mutex mutex;
    // The options of the human's open counter-call turn; nothing while none is open.
    std::optional<std::vector<std::string>> counter_call_options;
};

// Never destroyed: a round thread may still hold it while the interpreter exits.
Claims& claims() {
    static auto* instance = new Claims;
    return *instance;
}

// The lock, waited for without the GIL so that its holder can go on running Python.
std::unique_lock<std::mutex> lock_claims() {
    std::unique_lock lock(claims().mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        toolkit::ReleasedGil release;
        lock.lock();
    }
    return lock;
}

}  // namespace

bool claim_call(const std::function<void()>& claim) {
    auto lock = lock_claims();
    if (py::bool_(screen_attr("is_called"))) return false;
    claim();
    return true;
}

void open_counter_call_turn(std::vector<std::string> options) {
    auto lock = lock_claims();
    claims().counter_call_options = std::move(options);
}

bool close_counter_call_turn(const py::object& human) {
    auto lock = lock_claims();
    claims().counter_call_options.reset();
    return py::bool_(human.attr("has_anti_called"));
}

bool claim_counter_call(const std::string& option, const std::function<void()>& claim) {
    auto lock = lock_claims();
    auto& open = claims().counter_call_options;
    if (!open || std::find(open->begin(), open->end(), option) == open->end()) return false;
    claim();
    open.reset();
    return true;
}

void drop_counter_call_turn() {
    auto lock = lock_claims();
    claims().counter_call_options.reset();
}

}  // namespace quorv::quorvan::table
