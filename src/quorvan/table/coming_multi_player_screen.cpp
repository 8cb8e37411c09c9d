#include "quorvan/table/coming_multi_player_screen.hpp"

#include "quorvan/handler_guard.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/screens/screens.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/long_lived_objects.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::table {

namespace {

// On the application: the screen on its way, as (screen; its stage: make, more (its table's
// next part), lay out, settle, collect, built; urgent: the switch waits for it; drew: the last
// frame drew or is not known to be quiet; the language and the window's size when it was made).
constexpr const char* kComing = "_coming_multi_player_screen";

py::object coming(const py::object& app) { return py::getattr(app, kComing, py::none()); }

bool window_draws_this_frame() { return py::bool_(global("Window").attr("canvas").attr("needs_redraw")); }

py::object window_size() { return py::tuple(global("Window").attr("size")); }

void build_step(const py::object& state, const py::object& app, const py::args&);

// Whether what is built so far was made in the language and at the window's size of now.
bool still_fits(const py::object& state) {
    const py::object language = state.attr("language");
    const py::object size = state.attr("window_size");
    return language.equal(global("language")) && size.equal(window_size());
}

// Whether the window draws the frame now running, noted at its end, before it draws.
void note_drawing(const py::object& state, const py::args&) { state.attr("drew") = window_draws_this_frame(); }

// The next step at the next frame, once this one is known to draw or not.
void at_next_frame(const py::object& state, const py::object& app) {
    static auto* step = new py::object(py::cpp_function(&build_step, py::name("build_multi_player_screen_step")));
    static auto* note = new py::object(py::cpp_function(&note_drawing, py::name("note_multi_player_screen_frame")));
    state.attr("drew") = true;
    toolkit::schedule_once(toolkit::bind_partial(*note, state), -1.0);
    toolkit::schedule_once(toolkit::bind_partial(*step, state, app), 0.0);
}

// One stage a frame, in a frame that follows one that drew nothing and has nothing to draw so
// far (what animates, a closing popup or a slide, draws every frame), unless the switch
// waits. A build that fails leaves no screen on its way: the switch builds one then.
void build_step(const py::object& state, const py::object& app, const py::args&) {
    if (!coming(app).is(state)) return;
    const bool quiet = !py::bool_(state.attr("drew")) && !window_draws_this_frame();
    if (!py::bool_(state.attr("urgent")) && !quiet) return at_next_frame(state, app);
    // Parts made in another language or size than the next would mix both: begin again.
    if (!state.attr("screen").is_none() && !still_fits(state)) state.attr("stage") = "make";
    const std::string stage = py::str(state.attr("stage"));
    std::string next;
    guarded("Building the multiplayer screen", [&] {
        if (stage == "make") {
            state.attr("language") = global("language");
            state.attr("window_size") = window_size();
            state.attr("screen") = screens::begin_multi_player_screen(py::str("multi_player"));
            next = "more";
        } else if (stage == "more") {
            next = screens::build_more_of(state.attr("screen")) ? "more" : "lay out";
        } else if (stage == "lay out") {
            state.attr("screen").attr("size") = app.attr("sm").attr("size");
            next = "settle";
        } else if (stage == "settle") {
            next = "collect";
        } else {
            // The switch sets the screen aside from the collector's full passes; the full pass
            // before is made here, in a frame of its own, so the switch's frame collects only
            // what comes meanwhile.
            toolkit::collect_all_garbage();
            next = "built";
        }
    });
    if (next.empty()) {
        py::delattr(app, kComing);
        return;
    }
    state.attr("stage") = next;
    if (next != "built") at_next_frame(state, app);
}

bool built(const py::object& state) { return py::str(state.attr("stage")).equal(py::str("built")); }

}  // namespace

void build_multi_player_screen_ahead(const py::object& app) {
    if (!coming(app).is_none()) return;
    if (py::hasattr(app, "multi_player_screen") && !app.attr("multi_player_screen").is_none()) return;
    py::kwargs fields;
    fields["screen"] = py::none();
    fields["stage"] = "make";
    fields["urgent"] = false;
    fields["drew"] = true;
    fields["language"] = py::none();
    fields["window_size"] = py::none();
    py::object state = toolkit::make_state(fields);
    py::setattr(app, kComing, state);
    at_next_frame(state, app);
}

bool multi_player_screen_still_building(const py::object& app) {
    py::object state = coming(app);
    if (state.is_none() || built(state)) return false;
    state.attr("urgent") = true;
    return true;
}

py::object take_multi_player_screen(const py::object& app) {
    py::object state = coming(app);
    if (state.is_none() || !built(state)) return py::none();
    py::delattr(app, kComing);
    if (!still_fits(state)) return py::none();
    return state.attr("screen");
}

}  // namespace quorv::quorvan::table
