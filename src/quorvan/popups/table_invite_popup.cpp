// The invitation to another player's table: join at once, or decline ("Next Time").
#include "quorvan/app/refused_profile_fields.hpp"
#include "quorvan/handler_guard.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popup_frame.hpp"
#include "quorvan/popups/popups.hpp"
#include "quorvan/texts.hpp"
#include "toolkit/background_call.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::popups {

namespace {

namespace tk = quorv::toolkit;

constexpr Bilingual kTitle{"Play together", "一起玩"};
// The name goes directly in front, so the text starts with its own space: a host named Ann gives
// "Ann is inviting you to play together!".
constexpr Bilingual kInviting{" is inviting you to play together! \nDo you want to join?", " 邀请您一起玩！\n您愿意加入吗？"};
constexpr Bilingual kJoin{"Join Table", "加入牌桌"};
constexpr Bilingual kNextTime{"Next Time", "下次再说"};

void on_join_table(const py::object& state, const py::object&) {
    guarded("on_join_table", [&] {
        // The invitation closes before the table is entered, so it is not left over the table's
        // screen. The player enters as a guest of the host: is_host is false.
        state.attr("popup").attr("dismiss")();
        global("on_enter_table")(py::arg("table_id") = state.attr("table_id"), py::arg("is_host") = false,
                                 py::arg("together_list") = py::none());
    });
}

void decline_table(const py::object& table_id, const py::object& host_id, const py::object& nickname) {
    global("api_client").attr("decline_game_table")(py::arg("table_id") = table_id, py::arg("host_id") = host_id,
                                                    py::arg("user_nickname") = nickname);
}

// The server's answer, which comes on a worker, is not shown, whatever it is.
void on_decline_table(const py::object& state, const py::object&) {
    guarded("on_decline_table", [&] {
        state.attr("popup").attr("dismiss")();
        // The function object is made on the first decline and kept for the life of the process,
        // so no Python object is destroyed after the interpreter has ended.
        static auto* decline = new py::object(py::cpp_function(&decline_table, py::name("decline_table")));
        // The ids and the player's own nickname are read here, before the worker starts, so
        // decline_table works on values already bound and touches neither the popup nor its state.
        tk::call_in_background("Declining the invitation",
                               tk::bind_partial(*decline, state.attr("table_id"), state.attr("host_id"),
                                                app::own_nickname()));
    });
}

void on_table_invite_popup(const py::object& host_id, const py::object& host_name, const py::object& table_id) {
    py::kwargs keywords;
    keywords["host_id"] = host_id;
    keywords["host_name"] = host_name;
    keywords["table_id"] = table_id;
    // Off the UI thread the call is handed over and this one ends without building a widget. The
    // keywords carry the same names as the arguments in define_table_invite_popup, so the repeated
    // call finds its parameters.
    if (tk::handed_to_ui(global("on_table_invite_popup"), py::args(), keywords)) return;

    py::object content = frame_content();
    py::object popup = frame_popup(localized(kTitle), content, py::make_tuple(0.4, 0.3));
    popup.attr("pos_hint") = centred(0.6);
    // The host's name is shown as it was given: the label reads no markup.
    content.attr("add_widget")(frame_label(py::str(host_name) + localized(kInviting), 0.5));
    py::object button_bar = frame_button_bar(0.6, 0.5);
    py::object button_ok = frame_button(localized(kJoin), 0.5);
    py::object button_no = frame_button(localized(kNextTime), 0.5);
    // What the two handlers need later: both close the popup and use the table's id, while the
    // host's id serves only the decline. The state is made after the popup because it holds it.
    py::kwargs values;
    values["popup"] = popup;
    values["host_id"] = host_id;
    values["table_id"] = table_id;
    py::object state = tk::make_state(values);
    bind_debounced(button_ok, "on_release",
                   tk::bind_partial(py::cpp_function(&on_join_table, py::name("on_join_table")), state), 2);
    bind_debounced(button_no, "on_release",
                   tk::bind_partial(py::cpp_function(&on_decline_table, py::name("on_decline_table")), state), 2);
    button_bar.attr("add_widget")(button_ok);
    button_bar.attr("add_widget")(button_no);
    content.attr("add_widget")(button_bar);
    popup.attr("open")();
    // Closing by the timer sends the host nothing: decline_table is reached only through the Next
    // Time button.
    close_after(popup, 60);
}

}  // namespace

void define_table_invite_popup(py::module_& m) {
    m.def("on_table_invite_popup", &on_table_invite_popup, py::arg("host_id"), py::arg("host_name"),
          py::arg("table_id"),
          "Shows a host's invitation to a table (on the UI thread); it closes itself after 60 seconds.");
}

}  // namespace quorv::quorvan::popups
