#pragma once
// The common build of the module's small modal popups: a vertical content box, a message
// label, a centred bar of buttons and a popup in the window's colours. Sizes and colours are
// read from the module when a popup is built.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::popups {

namespace py = pybind11;

// dp(SPACING_SIZE * GameScreen.scale): the frame's spacing and padding.
double frame_spacing();

// {"center_x": 0.5, "center_y": y}
py::dict centred(double center_y = 0.5);

// The vertical content box.
py::object frame_content();

// A RoundedLabel with `text` taking `height_share` of the content's height.
py::object frame_label(const py::object& text, double height_share);

// The horizontal, centred bar that holds the buttons.
py::object frame_button_bar(double width_share, double height_share = 0.4);

// A RoundedButtonImg in the button colours, centred, taking `width_share` of the bar.
py::object frame_button(const py::object& text, double width_share);

// The popup in the window's colours. The caller sets pos_hint and auto_dismiss, then opens it.
py::object frame_popup(const py::object& title, const py::object& content, const py::object& size_hint);

// The popup's size_hint: (phone_w, phone_h) on a phone, else (other_w, other_h).
py::tuple size_by_device(double phone_width, double phone_height, double other_width, double other_height);
// The same with one width: (w, phone_h) on a phone, else (w, other_h).
py::tuple size_by_device(double width, double phone_height, double other_height);

// Runs open() after `seconds`, a layer asked for from now on (toolkit/openings.hpp): the back
// key cancels it meanwhile, and on_cancel() runs instead, when given.
void open_after(double seconds, const py::object& open, const py::object& on_cancel = py::none());

// Runs show() two frames later, a layer asked for meanwhile (open_after): a large layer built
// in this frame is laid out in it, what its widgets leave for the next frame is done in that
// one, and the window draws it whole in the third, once show() puts it there. Meanwhile the
// presses the layer will take once shown go nowhere (held_presses.hpp): those covers(touch) is
// true for, or every press on the window when covers is None, as a popup takes them. Returns
// the opening (toolkit/openings.hpp), for an opener that gives the layer up before it shows.
py::object show_once_built(const py::object& show, const py::object& on_cancel = py::none(),
                           const py::object& covers = py::none());

// Opens a large popup built in this frame two frames later (show_once_built), then runs
// then(), when given, which also runs if the back key cancels the opening meanwhile. The popup
// takes now the size the window gives it (its size_hint of the window's size) and the window's
// centre, so its widgets are laid out and their texts measured in this frame, what they leave
// for the next frame (a selector's list) is built in that one, and the window, which neither
// frame redraws, draws the popup in the third: the costs never fall in one frame. A popup
// opened meanwhile by other means stays as it is. Returns the opening, as show_once_built.
py::object open_once_built(const py::object& popup, const py::object& then = py::none());

// A plain on_release binding that closes `popup`; the popup keeps the button among its
// closing buttons.
void close_on_release(const py::object& button, const py::object& popup);

// Keeps `button`, whose own on_release closes `popup`, among the popup's closing buttons.
void keep_closing_button(const py::object& button, const py::object& popup);

// The first closing button of `popup` that is enabled now, or None: the popup can be closed
// by its own means as long as there is one. Other modules' popups keep theirs in the same
// attribute, "_closing_buttons".
py::object enabled_closing_button(const py::object& popup);

// Closes `popup` after `seconds`; closing it earlier cancels the timer, so nothing holds the
// closed popup.
void close_after(const py::object& popup, double seconds);

// bind_debounced_once(widget, event, handler, interval, **keywords).
void bind_debounced(const py::object& widget, const char* event, const py::object& handler, double interval,
                    const py::kwargs& keywords = {});

}  // namespace quorv::quorvan::popups
