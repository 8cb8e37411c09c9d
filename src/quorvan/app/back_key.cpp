// Esc and the phone's back key. One handler on the window, bound by build and bound again
// whenever the window's layers change, takes the key before the popups' and drop-downs' own
// handlers and a focused text field's keyboard, and closes the layer on top: the topmost popup
// or drop-down, else the tour, else the friends or leaderboard panel. A layer asked for and not
// on the window yet (toolkit/openings.hpp) is a layer from its press on: above those shown
// before the press, and cancelled by the key. With nothing open the key goes on to the window
// (which ends the application on the desktop and sends it to the background on Android),
// except while a single-player round runs or is on its way (New, Load), or the player sits at an
// online table, or within a few seconds of a layer closing: there it does nothing. A held key's
// repeats are not presses of their own.
#include <chrono>
#include <limits>

#include "quorvan/app/app_members.hpp"
#include "quorvan/handler_guard.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popup_frame.hpp"
#include "quorvan/round/round.hpp"
#include "quorvan/round/round_control.hpp"
#include "quorvan/round/round_reset.hpp"
#include "toolkit/openings.hpp"

namespace quorv::quorvan::app {

namespace {

constexpr int kEscape = 27;
constexpr int kOldBackKey = 1001;  // the back key of the older Android windows

bool is_back_key(const py::object& key) {
    return key.equal(py::int_(kEscape)) || key.equal(py::int_(kOldBackKey));
}

// The kinds of layer the window holds: popups and drop-downs.
py::tuple layer_kinds() {
    return py::make_tuple(import_name("kivy.uix.modalview", "ModalView"), import_name("kivy.uix.dropdown", "DropDown"));
}

// The popups and drop-downs a press closed that are still on the window (a popup fades out, a
// drop-down waits out its state time): a press that follows goes to the layer under them.
py::list& closing_layers() {
    static auto* layers = new py::list();  // never destroyed: it holds Python objects
    return *layers;
}

bool is_closing(const py::handle& layer) { return closing_layers().contains(layer); }

void forget_closed(const py::object& layer, const py::object& parent);

py::object& forget_closed_handler() {
    static auto* handler = new py::object(py::cpp_function(&forget_closed, py::name("forget_closed_layer")));
    return *handler;
}

// Off the window, the layer is closed: opened again, it is a layer like any other.
void forget_closed(const py::object& layer, const py::object& parent) {
    if (!parent.is_none()) return;
    layer.attr("funbind")("parent", forget_closed_handler());
    closing_layers().attr("remove")(layer);
}

void mark_closing(const py::object& layer) {
    if (layer.attr("parent").is_none() || is_closing(layer)) return;
    closing_layers().append(layer);
    layer.attr("fbind")("parent", forget_closed_handler());
}

// The popup or drop-down drawn on top (the window's first child is the last one added) that no
// press is closing already, or None.
py::object top_popup(const py::object& window) {
    const py::tuple kinds = layer_kinds();
    for (py::handle child : window.attr("children")) {
        if (py::isinstance(child, kinds) && !is_closing(child)) return py::reinterpret_borrow<py::object>(child);
    }
    return py::none();
}

// A text field of a layer that closes lets go of the keyboard, so what is typed next does not
// go to a field no longer shown.
void release_keyboard(const py::object& layer) {
    for (py::handle widget : layer.attr("walk")()) {
        if (py::bool_(py::getattr(widget, "focus", py::bool_(false)))) widget.attr("focus") = false;
    }
}

// Runs `close` on `layer`, which is marked closing if that began its dismissal: a popup tells
// so by its on_pre_dismiss, a drop-down's dismissal always goes ahead.
template <typename Close>
void close_layer(const py::object& layer, Close&& close) {
    release_keyboard(layer);
    if (!py::isinstance(layer, import_name("kivy.uix.modalview", "ModalView"))) {
        close();
        mark_closing(layer);
        return;
    }
    bool began = false;
    const py::object seen = py::cpp_function([&began](const py::args&) { began = true; });
    layer.attr("fbind")("on_pre_dismiss", seen);
    try {
        close();
    } catch (...) {
        layer.attr("funbind")("on_pre_dismiss", seen);
        throw;
    }
    layer.attr("funbind")("on_pre_dismiss", seen);
    if (began) mark_closing(layer);
}

// A popup that a touch outside closes is closed as the toolkit closes it; any other only by
// its own closing button, pressed, while that button is enabled.
void close_popup(const py::object& popup) {
    if (py::bool_(popup.attr("auto_dismiss"))) {
        close_layer(popup, [&] { popup.attr("dismiss")(); });
        return;
    }
    const py::object button = popups::enabled_closing_button(popup);
    if (button.is_none()) return;
    close_layer(popup, [&] { button.attr("dispatch")("on_release"); });
}

// The tour ends as its Skip button ends it.
bool skip_tour(const py::object& app) {
    const py::object overlay = py::getattr(app, "tour_overlay", py::none());
    if (overlay.is_none() || !py::bool_(overlay.attr("visible"))) return false;
    overlay.attr("_handle_skip")(overlay.attr("btn_skip"));
    return true;
}

// The friends or leaderboard panel laid on top of the table, or None.
py::object top_panel() {
    const py::object table = table_widget();
    if (table.is_none()) return py::none();
    const py::object loaded = import_name("sys", "modules");
    py::list kinds;
    for (const auto& [module, name] : {std::pair{"QuorvCode.friendpanel", "FriendsPanel"},
                                       std::pair{"QuorvCode.rankboard", "LeaderBoardPanel"}}) {
        const py::object found = loaded.attr("get")(module);
        if (!found.is_none()) kinds.append(found.attr(name));
    }
    if (kinds.empty()) return py::none();
    const py::tuple panel_kinds(kinds);
    for (py::handle child : table.attr("children")) {
        if (py::isinstance(child, panel_kinds)) return py::reinterpret_borrow<py::object>(child);
    }
    return py::none();
}

// The panel closes as its Close button closes it.
bool close_top_panel() {
    const py::object panel = top_panel();
    if (panel.is_none()) return false;
    release_keyboard(panel);
    panel.attr("close_panel")();
    return true;
}

// With nothing open, the key ends the application only when no layer closed in this many
// seconds: a press meant for a popup that closed itself a moment before (Help after 10 s, the
// records after 5 s), or a second press after one that closed the last layer, closes nothing
// more. As long as Help stays open by itself, so that a player who read it to its end and then
// pressed is still within it.
constexpr double kQuietBeforeEnding = 10.0;
double last_layer_closed_at = -std::numeric_limits<double>::infinity();
py::ssize_t layers_on_window = 0;

// On the clock the frames run on, which tests step.
double clock_now() { return import_name("kivy.clock", "Clock").attr("time")().cast<double>(); }

void note_layer_closed() { last_layer_closed_at = clock_now(); }

bool layer_closed_lately() { return clock_now() - last_layer_closed_at < kQuietBeforeEnding; }

// The popups and drop-downs on the window, closing ones included.
py::ssize_t count_layers(const py::object& window) {
    const py::tuple kinds = layer_kinds();
    py::ssize_t count = 0;
    for (py::handle child : window.attr("children")) {
        if (py::isinstance(child, kinds)) ++count;
    }
    return count;
}

// The place of a popup or drop-down in the order of layers: the number it took when it last
// reached the window.
constexpr const char* kLayerOrder = "_layer_order";

long layer_order(const py::object& layer) { return py::getattr(layer, kLayerOrder, py::int_(0)).cast<long>(); }

// True when the key closed a layer, or was spent on one that stays.
bool close_top_layer(const py::object& window, const py::object& app) {
    const py::object opening = toolkit::last_opening();
    const py::object popup = top_popup(window);
    if (!opening.is_none() && (popup.is_none() || toolkit::opening_order(opening) > layer_order(popup))) {
        toolkit::cancel_opening(opening);
        return true;
    }
    if (!popup.is_none()) {
        close_popup(popup);
        return true;
    }
    return skip_tour(app) || close_top_panel();
}

// Ending the application now would end a round in progress or on its way, or leave an online
// table.
bool would_end_play() {
    if (!global("table_ws").is_none() || round::round_resets_pending() || round::load_on_its_way()) return true;
    return round::current_round_alive() && !py::bool_(global("is_game_over"));
}

// A held key repeats its key-down without a key-up between: only the first is a press. A
// key-up the window never saw (its focus went while the key was down) holds the key no longer
// than this after its last key-down.
constexpr auto kMostRepeatGap = std::chrono::seconds(1);
bool back_key_held = false;
std::chrono::steady_clock::time_point last_back_key_down;

bool is_repeat() {
    const auto now = std::chrono::steady_clock::now();
    const bool repeat = back_key_held && now - last_back_key_down < kMostRepeatGap;
    back_key_held = true;
    last_back_key_down = now;
    return repeat;
}

// Window.on_key_down(window, key, scancode, codepoint, modifiers): true takes the key.
bool on_back_key(const py::object& window, const py::object& key, const py::args&) {
    if (!is_back_key(key)) return false;
    if (is_repeat()) return true;
    const py::object app = import_name("kivy.app", "App").attr("get_running_app")();
    if (app.is_none()) return false;
    bool taken = true;  // a failed close does not let the key end the application
    guarded("The back key", [&] {
        if (close_top_layer(window, app)) {
            note_layer_closed();
            return;
        }
        taken = would_end_play() || layer_closed_lately();
    });
    return taken;
}

// Window.on_key_up(window, key, scancode).
bool on_back_key_up(const py::object&, const py::object& key, const py::args&) {
    if (is_back_key(key)) back_key_held = false;
    return false;
}

const py::object& back_key_handler() {
    static auto* handler = new py::object(py::cpp_function(&on_back_key, py::name("on_back_key")));
    return *handler;
}

// The window asks the handler bound last first. A drop-down binds its own Esc handler on the
// window when it is made, so ours is bound again whenever the window's layers change.
void bind_back_key_first(const py::object& window) {
    window.attr("funbind")("on_key_down", back_key_handler());
    window.attr("fbind")("on_key_down", back_key_handler());
}

// The popups and drop-downs on the window at the last change of its layers.
py::list& layers_seen() {
    static auto* layers = new py::list();  // never destroyed: it holds Python objects
    return *layers;
}

// Those on the window now, each that reached it since the last change given its place in the
// order of layers.
void note_layers(const py::object& window) {
    const py::tuple kinds = layer_kinds();
    py::list now;
    for (py::handle child : window.attr("children")) {
        if (!py::isinstance(child, kinds)) continue;
        if (!layers_seen().contains(child)) py::setattr(child, kLayerOrder, py::int_(toolkit::next_layer_order()));
        now.append(child);
    }
    layers_seen() = now;
}

// A popup or drop-down that left the window closed, whatever closed it (the key, a button, a
// touch outside, its own time).
void on_layers_changed(const py::object& window, const py::args&) {
    bind_back_key_first(window);
    note_layers(window);
    const py::ssize_t layers = count_layers(window);
    if (layers < layers_on_window) note_layer_closed();
    layers_on_window = layers;
}

}  // namespace

void take_back_key(const py::object& window) {
    static auto* release = new py::object(py::cpp_function(&on_back_key_up, py::name("on_back_key_up")));
    static auto* relayered = new py::object(py::cpp_function(&on_layers_changed, py::name("bind_back_key_first")));
    back_key_held = false;
    last_layer_closed_at = -std::numeric_limits<double>::infinity();
    layers_on_window = count_layers(window);
    note_layers(window);
    bind_back_key_first(window);
    window.attr("funbind")("children", *relayered);
    window.attr("fbind")("children", *relayered);
    window.attr("funbind")("on_key_up", *release);
    window.attr("fbind")("on_key_up", *release);
}

}  // namespace quorv::quorvan::app
