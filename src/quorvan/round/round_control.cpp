/*
 * Gives each round thread a generation number and treats the thread as stopped once a newer number
 * is current. Starting a thread records its number among the live ones, and the thread removes it
 * when it ends, which lets a new round wait for older ones. Waits sleep in short slices and
 * recheck the number, while posted callbacks carry their poster's number and are dropped if it is
 * stale when they come due. One mutex and condition variable guard this shared state.
 */
#include "quorvan/round/round_control.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <utility>

#include "quorvan/module_state.hpp"
#include "quorvan/round/round.hpp"
#include "quorvan/round/round_reset.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/python_errors.hpp"
#include "toolkit/released_gil.hpp"
#include "toolkit/threads.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::round {

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait looks at the events it cannot be woken by (Python events, shutdown_flag).
constexpr auto kSlice = std::chrono::milliseconds(10);

// How long the exit waits for stopped rounds: a round may be inside a server request, whose
// time-out is 10 s.
constexpr double kExitGraceSeconds = 12.0;

// `current` is atomic so that staleness can be checked without the lock, but it is raised under
// the mutex so that no waiter misses the change. `live` has one entry per round thread, stopped
// ones included, lowest generation first; several threads may share a generation.
struct Control {
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<Generation> current{1};
    std::multiset<Generation> live;
    double pace = 1.0;
};

// Never destroyed: round threads may still wait on it while the interpreter exits.
Control& control() {
    static auto* instance = new Control;
    return *instance;
}

// 0 marks a thread that runs no round; generations start at 1, so the two never mix.
thread_local Generation t_carried = 0;
// The `holds` of the innermost PostsBelongTo of this thread, borrowed from it; null for none.
thread_local PyObject* t_belongs_to = nullptr;

// Holds null until register_round_control fills it. It is never destroyed, so no Python reference
// is dropped after the interpreter has gone.
py::object& stopped_type() {
    static auto* type = new py::object;
    return *type;
}

bool stale(Generation generation) { return generation != 0 && generation != control().current; }

// The pace is applied once, when the wait begins: 2 seconds at pace 0.5 end after 1, and a later
// pace change does not move the deadline. Negative times count as 0.
Clock::time_point deadline_after(double seconds) {
    const double scaled = std::max(0.0, seconds) * pace();
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(scaled));
}

bool shutdown_requested() {
    if (!has_global("shutdown_flag")) return false;
    return global("shutdown_flag").attr("is_set")().cast<bool>();
}

// Blocks (GIL released) until `deadline`, the next slice, or this thread's round is stopped.
void doze_until(Clock::time_point deadline) {
    const Generation mine = t_carried;
    const auto until = std::min(deadline, Clock::now() + kSlice);
    // Declared before the lock so that the mutex is freed first and the GIL taken back after it.
    // In the other order this thread could hold the mutex while waiting for the GIL, and a thread
    // holding the GIL could be waiting for the mutex.
    toolkit::ReleasedGil release;
    Control& c = control();
    std::unique_lock lock(c.mutex);
    c.changed.wait_until(lock, until, [&] { return stale(mine); });
}

Generation poster_generation() { return t_carried != 0 ? t_carried : current_generation(); }

// The trailing args swallow the clock's dt. Staleness is tested first, so the `belongs_to`
// callable is not asked on behalf of a stopped round.
void run_posted(const py::int_& generation, const py::object& belongs_to, const py::object& callback,
                const py::args&) {
    if (stale(generation.cast<Generation>())) return;
    if (!belongs_to.is_none() && !belongs_to().cast<bool>()) return;
    try {
        PostsBelongTo inherited(belongs_to);
        callback();
    } catch (py::error_already_set& error) {
        if (!toolkit::is_ordinary_error(error)) throw;
        toolkit::log_error("A round update failed: %s", py::str(error.what()));
    }
}

void set_attribute(const py::object& widget, const py::str& attribute, const py::object& value) {
    py::setattr(widget, attribute, value);
}

// This thread's own entry is already in `live`, so the lowest entry reaches `mine` once the older
// ones are gone: with 3 and 4 live, round 4 waits until 3 leaves. If this round is itself stopped,
// the wait ends at once and the caller's check_round raises.
void wait_for_older_rounds(Generation mine) {
    toolkit::ReleasedGil release;
    Control& c = control();
    std::unique_lock lock(c.mutex);
    c.changed.wait(lock, [&] { return stale(mine) || c.live.empty() || *c.live.begin() >= mine; });
}

void leave_round(Generation generation) {
    Control& c = control();
    {
        std::lock_guard lock(c.mutex);
        // Erasing by iterator removes a single entry; erasing by value would also drop other
        // threads of the same generation. The entry must exist.
        c.live.erase(c.live.find(generation));
    }
    c.changed.notify_all();
}

void run_round(const py::int_& generation_value, const py::object& target, const py::tuple& args) {
    const Generation generation = generation_value.cast<Generation>();
    t_carried = generation;
    // Declared outside the try, so its destructor runs after the handlers: the round counts as
    // live until its ending has been logged.
    struct Leave {
        Generation generation;
        ~Leave() {
            t_carried = 0;
            leave_round(generation);
        }
    } leave{generation};
    try {
        wait_for_older_rounds(generation);
        check_round();
        target(*args);
    } catch (const RoundStopped&) {
        toolkit::log_debug("Round %s stopped.", generation);
    } catch (py::error_already_set& error) {
        // A stop raised inside the Python target arrives as a Python error, while the check above
        // raises the C++ type directly; both must end the thread quietly.
        if (is_round_stopped(error)) {
            toolkit::log_debug("Round %s stopped.", generation);
        } else {
            toolkit::log_error("The round ended with an error: %s", py::str(error.what()));
        }
    }
}

// At exit, before the interpreter finalizes. A round thread that outlives this point would be
// ended by the interpreter the moment it takes the GIL back, which happens inside a destructor
// (the release of a wait or of a computation), and the process would abort.
void finish_rounds_at_exit() {
    stop_rounds();
    if (!wait_for_stopped_rounds(kExitGraceSeconds)) toolkit::log_warning("A round was still running at exit.");
}

py::object posted_runner() {
    static auto* runner = new py::object(py::cpp_function(&run_posted, py::name("run_round_update")));
    return *runner;
}

}  // namespace

// `holds_` keeps the callable alive while the thread-local pointer borrows it. Scopes nest: the
// outer pointer is restored on destruction, so they must end on the same thread in reverse order.
// A None scope hides the outer one until it ends.
PostsBelongTo::PostsBelongTo(py::object holds) : holds_(std::move(holds)), outer_(t_belongs_to) {
    t_belongs_to = holds_.is_none() ? nullptr : holds_.ptr();
}

PostsBelongTo::~PostsBelongTo() { t_belongs_to = outer_; }

py::object posts_belong_to() {
    return t_belongs_to == nullptr ? py::none() : py::reinterpret_borrow<py::object>(t_belongs_to);
}

bool posts_still_belong() { return t_belongs_to == nullptr || posts_belong_to()().cast<bool>(); }

bool is_round_stopped(const py::error_already_set& error) {
    // The first test covers calls made before the type is registered, when there is nothing to
    // match.
    return stopped_type() && error.matches(stopped_type());
}

Generation current_generation() { return control().current.load(); }

Generation carried_generation() { return t_carried; }

bool round_is_current() { return !stale(t_carried); }

void check_round() {
    if (!round_is_current()) throw RoundStopped{};
}

Generation stop_rounds() {
    Control& c = control();
    Generation next = 0;
    {
        std::lock_guard lock(c.mutex);
        // Raised under the mutex, so the change cannot fall between a waiter's check and its
        // sleep, which would lose the wake-up.
        next = ++c.current;
    }
    c.changed.notify_all();
    return next;
}

// The time-out is in real seconds, not scaled by the pace. Threads of the current generation are
// not waited for. A stopped round's own thread would wait in vain here, because its entry goes
// only when it ends.
bool wait_for_stopped_rounds(double timeout) {
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(std::max(0.0, timeout)));
    toolkit::ReleasedGil release;
    Control& c = control();
    std::unique_lock lock(c.mutex);
    return c.changed.wait_until(lock, deadline, [&] { return c.live.empty() || *c.live.begin() >= c.current; });
}

int live_round_threads() {
    std::lock_guard lock(control().mutex);
    return static_cast<int>(control().live.size());
}

bool current_round_alive() {
    std::lock_guard lock(control().mutex);
    return control().live.count(control().current) > 0;
}

py::object start_round_thread(const py::object& target, const py::tuple& args) {
    Generation generation = 0;
    {
        // Reading the generation and recording it happen under one lock, so a stop cannot come
        // between them. The entry exists before the thread runs, so the round counts as alive at
        // once.
        std::lock_guard lock(control().mutex);
        generation = control().current.load();
        control().live.insert(generation);
    }
    static auto* runner = new py::object(py::cpp_function(&run_round, py::name("run_round")));
    try {
        return toolkit::start_thread(toolkit::bind_partial(*runner, py::int_(generation), target, args), true);
    } catch (...) {
        // Without this, the entry of a thread that never started would make later rounds wait for
        // it until they are stopped.
        leave_round(generation);
        throw;
    }
}

bool sleep(double seconds) {
    const auto deadline = deadline_after(seconds);
    for (;;) {
        // Checked before shutdown and the deadline, so a stopped round raises even from a sleep of
        // 0.
        check_round();
        if (shutdown_requested()) return false;
        if (Clock::now() >= deadline) return true;
        doze_until(deadline);
    }
}

bool wait_event(const py::handle& event, double timeout) {
    const auto deadline = deadline_after(timeout);
    for (;;) {
        check_round();
        // Tested before the deadline, so an event set during the last slice still counts, and a
        // time-out of 0 works as a poll.
        if (event.attr("is_set")().cast<bool>()) return true;
        if (shutdown_requested() || Clock::now() >= deadline) return false;
        doze_until(deadline);
    }
}

// The generation, the owner and the scaled delay are all fixed now, when the post is made, not
// when the callback comes due.
void post(const py::object& callback, double delay) {
    toolkit::schedule_once(
        toolkit::bind_partial(posted_runner(), py::int_(poster_generation()), posts_belong_to(), callback),
        std::max(0.0, delay) * pace());
}

void post_set(const py::object& widget, const char* attribute, py::object value, double delay) {
    static auto* setter = new py::object(py::cpp_function(&set_attribute, py::name("set_widget_value")));
    post(toolkit::bind_partial(*setter, widget, py::str(attribute), std::move(value)), delay);
}

void set_pace(double factor) {
    std::lock_guard lock(control().mutex);
    // A factor of 0 or less makes waits and post delays zero, though stops and shutdown are still
    // checked.
    control().pace = std::max(0.0, factor);
}

double pace() {
    std::lock_guard lock(control().mutex);
    return control().pace;
}

void register_round_control(py::module_& m) {
    py::module_ sub = m.def_submodule("_round_control", "The lifetime of a single-player round.");
    stopped_type() = py::reinterpret_steal<py::object>(
        PyErr_NewException("QuorvCode.quorvan._round_control.RoundStopped", PyExc_BaseException, nullptr));
    sub.attr("RoundStopped") = stopped_type();
    import_name("atexit", "register")(py::cpp_function(&finish_rounds_at_exit, py::name("finish_rounds_at_exit")));
    // RoundStopped is not a std::exception, so it needs its own translator. Other exceptions leave
    // this one by the rethrow and go on to the translators registered earlier.
    py::register_exception_translator([](std::exception_ptr raised) {
        try {
            if (raised) std::rethrow_exception(raised);
        } catch (const RoundStopped&) {
            PyErr_SetString(stopped_type().ptr(), "the round was stopped");
        }
    });
    sub.def("current_generation", &current_generation);
    sub.def("carried_generation", &carried_generation);
    sub.def("stop_rounds", &stop_rounds);
    sub.def("wait_for_stopped_rounds", &wait_for_stopped_rounds, py::arg("timeout"));
    sub.def("live_round_threads", &live_round_threads);
    sub.def("start_round_thread", &start_round_thread, py::arg("target"), py::arg("args") = py::tuple());
    sub.def("sleep", &sleep, py::arg("seconds"));
    sub.def("wait_event", &wait_event, py::arg("event"), py::arg("timeout"));
    sub.def("post", &post, py::arg("callback"), py::arg("delay") = 0.0);
    sub.def("set_pace", &set_pace, py::arg("factor"));
    sub.def("pace", &pace);
    sub.def("claim_trump_call", &claim_trump_call, py::arg("seat"), py::arg("suit"));
    sub.def("drop_round_resets", &drop_round_resets);
}

}  // namespace quorv::quorvan::round
