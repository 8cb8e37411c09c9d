// The skip-counter-call popup: the human passes on counter-calling, or closes the question.
#include "quorvan/handler_guard.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popup_frame.hpp"
#include "quorvan/popups/table_popups.hpp"
#include "quorvan/progression/progression.hpp"
#include "quorvan/texts.hpp"
#include "toolkit/callbacks.hpp"

namespace quorv::quorvan::progression {

namespace {

namespace pf = quorv::quorvan::popups;

constexpr Bilingual kTitle{"Anti-call", "反主"};
constexpr Bilingual kQuestion{"Do you want to skip anti-call?", "你想跳过反主吗（不反主）？"};
constexpr Bilingual kSkip{"Skip Anti-call", "跳过反主"};
constexpr Bilingual kClose{"Close window", "关闭窗口"};

// At a table the pass goes to the table's socket; in a single-player round the round sees
// the human's flag.
void on_skip(const py::object& state, const py::object&, bool is_multi) {
    // The popup is closed last: if sending the pass or setting the flag raises, the dismissal is
    // not reached and the question stays up until its timer or the other button closes it.
    guarded("on_skip", [&] {
        if (is_multi) {
            py::object table_ws = global("table_ws");
            // None in place of a call is the pass. With the table's connection already gone
            // nothing is sent, and the popup still closes.
            if (!table_ws.is_none()) table_ws.attr("anti_call")(py::none());
        } else {
            screen_attr("human_player").attr("skip_anti_call") = true;
        }
        state.attr("popup").attr("dismiss")();
    });
}

void open_anticall_popup(bool is_multi) {
    py::object human = screen_attr("human_player");
    // A player without the attribute counts as not having called, so the question is asked.
    if (py::bool_(py::getattr(human, "has_anti_called", py::bool_(false)))) return;
    py::object content = pf::frame_content();
    content.attr("add_widget")(pf::frame_label(localized(kQuestion), 0.4));
    py::object button_bar = pf::frame_button_bar(1, 0.6);
    py::object button_ok = pf::frame_button(localized(kSkip), 0.5);
    py::object button_cancel = pf::frame_button(localized(kClose), 0.5);
    button_bar.attr("add_widget")(button_ok);
    button_bar.attr("add_widget")(button_cancel);
    content.attr("add_widget")(button_bar);
    py::object popup = pf::frame_popup(localized(kTitle), content, pf::size_by_device(0.4, 0.4, 0.3));
    py::kwargs state_values;
    state_values["popup"] = popup;
    py::object state = toolkit::make_state(state_values);
    py::kwargs keywords;
    keywords["is_multi"] = is_multi;
    // The handler runs as on_skip(state, button, is_multi=...). Its arguments are named here
    // because pybind11 matches a keyword only to a named argument.
    pf::bind_debounced(button_ok, "on_release",
                       toolkit::bind_partial(py::cpp_function(&on_skip, py::name("on_skip"), py::arg("state"), py::arg("instance"), py::arg("is_multi") = false), state), 0.5, keywords);
    // Closing the window is no answer: it neither sends a pass nor sets skip_anti_call, and the
    // same holds when the timer closes it.
    pf::close_on_release(button_cancel, popup);
    popup.attr("pos_hint") = pf::centred(0.6);
    popup.attr("open")();
    // Only a table's question is closed by the table screen's switch. It is added once open, as
    // close_with_table expects.
    if (is_multi) pf::close_with_table(popup);
    pf::close_after(popup, 10);
}

}  // namespace

void define_anticall_popup(py::module_& m) {
    // Without an argument the question belongs to a single-player round, so a caller at a table
    // must pass is_multi=True for the pass to reach the socket.
    m.def("open_anticall_popup", &open_anticall_popup, py::arg("is_multi") = false,
          "Asks the human whether to skip counter-calling, unless the human has counter-called already.");
}

}  // namespace quorv::quorvan::progression
