/*
 * Turns the round's changes to the table into Python calls with their arguments already bound, and
 * hands them to round::post for the UI thread. GameScreen methods and module functions travel as
 * names and are looked up when the call runs, while a table's label or button is fetched at
 * posting time. Sounds take a shorter path: they start and stop directly on the calling thread.
 */
#include "quorvan/round/table_updates.hpp"

#include "quorvan/module_state.hpp"
#include "quorvan/round/round_control.hpp"
#include "toolkit/callbacks.hpp"

namespace quorv::quorvan::round {

namespace {

// Runs with the GIL on the UI thread; `late` maps argument positions to GameScreen attributes.
void call_screen(const py::str& method, const py::tuple& args, const py::dict& late) {
    // A tuple cannot be changed, so late values go into a list copy. Assigning past a list's end
    // raises IndexError, so `args` needs a placeholder at every late position: with (None, 5) and
    // {0: "x"}, GameScreen.x replaces None.
    py::list arguments(args);
    for (auto item : late) arguments[item.first.cast<int>()] = screen_attr(item.second.cast<std::string>().c_str());
    game_screen().attr(method)(*py::tuple(arguments));
}

void call_module(const py::str& function, const py::tuple& args, const py::dict& kwargs) {
    global(function.cast<std::string>().c_str())(*args, **kwargs);
}

}  // namespace

void post_screen(const char* method, py::tuple args, double delay,
                 std::initializer_list<std::pair<int, const char*>> late) {
    // Built on the first call and never freed, so no destructor touches Python after the
    // interpreter has shut down.
    static auto* runner = new py::object(py::cpp_function(&call_screen, py::name("call_game_screen")));
    py::dict late_attributes;
    for (const auto& [index, attribute] : late) late_attributes[py::int_(index)] = py::str(attribute);
    post(toolkit::bind_partial(*runner, py::str(method), std::move(args), late_attributes), delay);
}

void post_module(const char* function, py::tuple args, double delay, py::dict kwargs) {
    static auto* runner = new py::object(py::cpp_function(&call_module, py::name("call_quorvan")));
    post(toolkit::bind_partial(*runner, py::str(function), std::move(args), std::move(kwargs)), delay);
}

void post_method(const py::object& target, const char* method, py::tuple args, double delay) {
    post(toolkit::method_call(target, method, args), delay);
}

void show_message(const py::object& table, py::object text) {
    static auto* writer = new py::object(py::cpp_function(&show_round_line, py::name("show_round_line")));
    post(toolkit::bind_partial(*writer, table.attr("message_label"), std::move(text)));
}

void set_label_text(const py::object& label, py::object text) { post_set(label, "text", std::move(text)); }

void set_disabled(const py::object& table, const char* button, bool disabled) {
    post_set(table.attr(button), "disabled", py::bool_(disabled));
}

bool sound_effects_on() { return py::bool_(global("sound_effect_on")); }

void play_sound(const char* slot, bool always) {
    if (!has_global(slot)) return;
    py::object sound = global(slot);
    // `always` passes over the sound setting only; a missing or None slot stays silent.
    if (sound.is_none() || (!always && !sound_effects_on())) return;
    sound.attr("play")();
}

void stop_sound(const char* slot) {
    if (!has_global(slot)) return;
    py::object sound = global(slot);
    if (!sound.is_none()) sound.attr("stop")();
}

}  // namespace quorv::quorvan::round
