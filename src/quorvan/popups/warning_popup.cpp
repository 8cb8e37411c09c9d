// The warning popup: a title, one message and an OK button; it closes itself after a while.
#include "quorvan/handler_guard.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popup_frame.hpp"
#include "quorvan/popups/popups.hpp"
#include "quorvan/texts.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::popups {

namespace {

constexpr Bilingual kOk{"OK", "确定"};
constexpr Bilingual kCanContinue{"Now you can continue.", "您现在可以继续了。"};

// Each popup re-enables only its own button: another popup's disabled OK stays disabled.
void on_warning_close(const py::object&, const py::object& ok_button) {
    // With no button given, only the message is shown.
    guarded("on_warning_close", [&] {
        if (!ok_button.is_none()) {
            ok_button.attr("disabled") = false;
            // The newest popup is gone: nothing is left to enable through the global.
            if (global("warning_popup_OK").is(ok_button)) set_global("warning_popup_OK", py::none());
        }
        show_message(localized(kCanContinue));
    });
}

void open_warning_popup(const py::object& title, const py::object& message, bool disable_button,
                        double dismiss_timer) {
    // The tuple follows the parameter order in define_warning_popup, since the repeated call on
    // the UI thread gets these values by position.
    if (toolkit::handed_to_ui(global("open_warning_popup"), py::make_tuple(title, message, disable_button, dismiss_timer),
                              py::kwargs())) {
        return;
    }
    py::object content = frame_content();
    content.attr("add_widget")(frame_label(message, 0.6));
    py::object button_bar = frame_button_bar(0.4);
    py::object button_ok = frame_button(localized(kOk), 1);
    py::object warning_popup = frame_popup(title, content, size_by_device(0.5, 0.5, 0.4));
    close_on_release(button_ok, warning_popup);
    // The global holds the newest popup's button. If A opens and then B, it holds B's: closing A
    // enables A's button and leaves the global alone, and closing B sets it to None.
    set_global("warning_popup_OK", button_ok);
    button_bar.attr("add_widget")(button_ok);
    content.attr("add_widget")(button_bar);
    if (disable_button) button_ok.attr("disabled") = true;
    warning_popup.attr("pos_hint") = centred(0.6);
    // A touch outside does not close the popup, so a disabled OK cannot be passed over that way;
    // the timer still closes it.
    warning_popup.attr("auto_dismiss") = false;
    warning_popup.attr("open")();
    // Bound to the dismissal and not to the button, so OK and the timer both lead to
    // on_warning_close. The button travels along as its ok_button, which tells each popup's
    // closing from another's.
    global("bind_debounced_once")(warning_popup, "on_dismiss", global("on_warning_close"), 1, button_ok);
    close_after(warning_popup, dismiss_timer);
}

}  // namespace

void define_warning_popup(py::module_& m) {
    // Called without arguments, this opens a popup with no title or message and an enabled OK, for
    // 20 seconds.
    m.def("open_warning_popup", &open_warning_popup, py::arg("title") = "", py::arg("message") = "",
          py::arg("disable_button") = false, py::arg("dismiss_timer") = 20.0,
          "Opens the warning popup with one OK button; it closes itself after dismiss_timer seconds.");
    // The opener looks this function up by name as a global, so renaming it here means renaming it
    // there.
    m.def("on_warning_close", &on_warning_close, py::arg("instance"), py::arg("ok_button") = py::none(),
          "Runs when a warning popup closes: its own OK button is enabled and the message line says so.");
}

}  // namespace quorv::quorvan::popups
