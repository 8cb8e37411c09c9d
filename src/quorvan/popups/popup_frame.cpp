/*
 * Builds the parts of small popups from the module's current sizes and colours, and times their
 * opening and closing. A delayed opening is one state object: open_later fills it and schedules
 * open_when_due, which counts down the frames and then opens, while cancel_when_asked is the other
 * way out. Both ways let the held presses go, so no path leaves the window deaf. Closing buttons
 * are listed on the popup itself, so code that has only the popup can find them.
 */
#include "quorvan/popups/popup_frame.hpp"

#include "quorvan/module_state.hpp"
#include "quorvan/popups/held_presses.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/metrics.hpp"
#include "toolkit/openings.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::popups {

namespace {

// The popup's attribute that lists the buttons closing it.
constexpr const char* kClosingButtons = "_closing_buttons";

py::object font_size() { return screen_attr("font_size"); }

py::tuple share(double width, double height) { return py::make_tuple(width, height); }

}  // namespace

// With SPACING_SIZE 10 and a scale of 1.5 this is dp(15). It is worked out at each call, so popups
// already built keep their old spacing.
double frame_spacing() {
    return toolkit::dp(global("SPACING_SIZE").cast<double>() * screen_attr("scale").cast<double>());
}

// The hints are shares of the parent, counted from its bottom: 0.7 puts the widget's centre at 70
// percent of the height, above the middle.
py::dict centred(double center_y) {
    py::dict hint;
    hint["center_x"] = 0.5;
    hint["center_y"] = center_y;
    return hint;
}

py::object frame_content() {
    const double spacing = frame_spacing();
    return global("BoxLayout")(py::arg("orientation") = "vertical", py::arg("spacing") = spacing,
                               py::arg("padding") = spacing);
}

py::object frame_label(const py::object& text, double height_share) {
    return global("RoundedLabel")(py::arg("text") = text, py::arg("font_size") = font_size(),
                                  py::arg("size_hint") = share(1, height_share),
                                  py::arg("color") = global("bn_text_color"));
}

// The padding is half the spacing, which leaves the buttons more of the bar's height.
py::object frame_button_bar(double width_share, double height_share) {
    const double spacing = frame_spacing();
    py::object bar = global("BoxLayout")(py::arg("orientation") = "horizontal",
                                         py::arg("size_hint") = share(width_share, height_share),
                                         py::arg("spacing") = spacing, py::arg("padding") = 0.5 * spacing);
    bar.attr("pos_hint") = centred();
    return bar;
}

// The button fills the bar's height, so its real height is set by the bar's height_share.
py::object frame_button(const py::object& text, double width_share) {
    py::object button = global("RoundedButtonImg")(py::arg("text") = text, py::arg("size_hint") = share(width_share, 1),
                                                   py::arg("font_size") = font_size());
    button.attr("set_bg_color")(global("button_color"));
    button.attr("set_text_color")(global("bn_text_color"));
    button.attr("pos_hint") = centred();
    return button;
}

py::object frame_popup(const py::object& title, const py::object& content, const py::object& size_hint) {
    return global("Popup")(py::arg("title") = title, py::arg("title_color") = global("window_text_color"),
                           py::arg("background") = "", py::arg("background_color") = global("background_color"),
                           py::arg("title_align") = "center", py::arg("title_font") = global("font_bold"),
                           py::arg("title_size") = font_size(), py::arg("content") = content,
                           py::arg("size_hint") = size_hint);
}

py::tuple size_by_device(double phone_width, double phone_height, double other_width, double other_height) {
    if (global("DEVICE_TYPE").equal(py::str("phone"))) return share(phone_width, phone_height);
    return share(other_width, other_height);
}

// For example, (0.6, 0.5, 0.4) gives (0.6, 0.5) on a phone and (0.6, 0.4) elsewhere.
py::tuple size_by_device(double width, double phone_height, double other_height) {
    return size_by_device(width, phone_height, width, other_height);
}

namespace {

// Declared ahead because due_call wraps this function, and the function in turn uses due_call to
// schedule itself again.
void open_when_due(const py::object& state, const py::args&);

// The clock's call of a delayed opening: open_when_due on its state.
py::object due_call(const py::object& state) {
    // Made once and never freed: a plain static would be destroyed at exit, when the interpreter
    // may already be gone.
    static auto* due = new py::object(py::cpp_function(&open_when_due, py::name("open_when_due")));
    return toolkit::bind_partial(*due, state);
}

// The presses the opening holds back meanwhile go through again.
void release_held_presses(const py::object& state) {
    // None for an opening made by open_after, which holds nothing back.
    const py::object held = state.attr("held_presses");
    if (!held.is_none()) release_presses(held);
}

// The delayed opening's state: what opens, the frames it still waits, the presses it holds back
// (or None), its opening and its clock event.
void open_when_due(const py::object& state, const py::args&) {
    const py::object opening = state.attr("opening");
    // An opening no longer wanted stops here and schedules nothing more.
    if (!toolkit::opening_wanted(opening)) return;
    const int frames_left = state.attr("frames_left").cast<int>();
    if (frames_left > 0) {
        state.attr("frames_left") = frames_left - 1;
        // The new event replaces the old one in the state, so a cancel always reaches the call
        // still pending. With one frame left, the first call sets the count to 0 and comes back in
        // the next frame, and the second call opens.
        state.attr("event") = toolkit::schedule_once(due_call(state), 0.0);
        return;
    }
    // The opening is ended and the presses are let go before open() runs. If open() raises,
    // neither is left behind.
    toolkit::end_opening(opening);
    release_held_presses(state);
    state.attr("open")();
}

// The clock event is cancelled before on_cancel runs, so whatever that callback does, the layer it
// gave up cannot open afterwards.
void cancel_when_asked(const py::object& state) {
    release_held_presses(state);
    state.attr("event").attr("cancel")();
    const py::object on_cancel = state.attr("on_cancel");
    if (!on_cancel.is_none()) on_cancel();
}

// open() after `seconds`, then after `frames_after` more frames; `held_presses` (hold_presses)
// are let through again once it opens or is cancelled. Returns the opening.
py::object open_later(double seconds, int frames_after, const py::object& open, const py::object& on_cancel,
                      const py::object& held_presses = py::none()) {
    static auto* cancel = new py::object(py::cpp_function(&cancel_when_asked, py::name("cancel_opening_when_asked")));
    py::kwargs fields;
    fields["open"] = open;
    fields["on_cancel"] = on_cancel;
    fields["frames_left"] = frames_after;
    fields["held_presses"] = held_presses;
    py::object state = toolkit::make_state(fields);
    // The opening is stored before the clock is set, because open_when_due reads it first. Its
    // cancel call is bound to the same state and finds the event there.
    state.attr("opening") = toolkit::begin_opening(toolkit::bind_partial(*cancel, state));
    state.attr("event") = toolkit::schedule_once(due_call(state), seconds);
    return state.attr("opening");
}

// The follow-up runs after the popup is open, so what it opens itself comes later than the popup.
void open_and_go_on(const py::object& popup, const py::object& then, const py::args&) {
    popup.attr("open")();
    if (!then.is_none()) then();
}

}  // namespace

// With no extra frames, the first call of the clock opens the layer.
void open_after(double seconds, const py::object& open, const py::object& on_cancel) {
    open_later(seconds, 0, open, on_cancel);
}

py::object show_once_built(const py::object& show, const py::object& on_cancel, const py::object& covers) {
    // No delay plus one more frame makes two calls of the clock, hence two frames. The presses are
    // held from this moment, before the first of them.
    return open_later(0.0, 1, show, on_cancel, hold_presses(covers));
}

py::object open_once_built(const py::object& popup, const py::object& then) {
    py::object window = global("Window");
    py::object hint = popup.attr("size_hint");
    py::object width_share = hint[py::int_(0)];
    py::object height_share = hint[py::int_(1)];
    // A None share means that side is not sized by the window, so the size is left alone unless
    // both are given. Shares of 0.7 and 0.9 in a window of 1000 by 800 give 700 by 720.
    if (!width_share.is_none() && !height_share.is_none()) {
        popup.attr("size") = py::make_tuple(width_share * window.attr("width"), height_share * window.attr("height"));
    }
    // Set after the size, because the position is worked out from the width and height of that
    // moment: with 700 of 1000, the left edge falls at 150. In the other order the popup would be
    // off centre.
    popup.attr("center") = window.attr("center");
    static auto* opener = new py::object(py::cpp_function(&open_and_go_on, py::name("open_built_popup")));
    // The follow-up is passed twice, once to run after the opening and once as on_cancel. Only one
    // of the two ways is taken.
    return show_once_built(toolkit::bind_partial(*opener, popup, then), then);
}

void close_on_release(const py::object& button, const py::object& popup) {
    button.attr("bind")(py::arg("on_release") = toolkit::method_call(popup, "dismiss"));
    keep_closing_button(button, popup);
}

// The list is made with the first button. Buttons are appended without a check, so each should be
// kept once.
void keep_closing_button(const py::object& button, const py::object& popup) {
    if (!py::hasattr(popup, kClosingButtons)) popup.attr(kClosingButtons) = py::list();
    popup.attr(kClosingButtons).attr("append")(button);
}

// Buttons are tried in the order they were added. A popup that never had one reads as an empty
// list and gives None.
py::object enabled_closing_button(const py::object& popup) {
    for (py::handle button : py::getattr(popup, kClosingButtons, py::list())) {
        // The loop's handle does not own the button, so a reference of its own is taken for the
        // caller.
        if (!py::bool_(button.attr("disabled"))) return py::reinterpret_borrow<py::object>(button);
    }
    return py::none();
}

// The time runs from this call, not from the moment the popup appears.
void close_after(const py::object& popup, double seconds) {
    py::object timer = toolkit::schedule_once(toolkit::method_call(popup, "dismiss"), seconds);
    // Closed sooner, the popup takes its timer with it: the clock would hold it until then.
    popup.attr("bind")(py::arg("on_dismiss") = toolkit::method_call(timer, "cancel"));
}

void bind_debounced(const py::object& widget, const char* event, const py::object& handler, double interval,
                    const py::kwargs& keywords) {
    global("bind_debounced_once")(widget, event, handler, interval, **keywords);
}

}  // namespace quorv::quorvan::popups
