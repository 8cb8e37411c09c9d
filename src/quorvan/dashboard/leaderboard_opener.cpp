// The dashboard's leaderboard opener: the top players or the players around this one, laid
// over the table in a new leaderboard panel; the dashboard closes in every outcome.
#include "quorvan/dashboard/dashboard.hpp"
#include "quorvan/dashboard/dashboard_support.hpp"
#include "quorvan/dashboard/dashboard_texts.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popup_frame.hpp"
#include "toolkit/callbacks.hpp"

namespace quorv::quorvan::dashboard {

namespace {

void close_with_line(const py::object& state, const Bilingual& line) {
    show_message(in_language(line, state.attr("language")));
    state.attr("dashboard_popup").attr("dismiss")();
}

void open_leaderboard_panel(const py::object& state, const py::object& /*instance*/, const py::object& is_around_me) {
    guarded_action("open_leaderboard_panel", state.attr("language"), [&] {
        py::object leaderboard_panel_class = import_name("QuorvCode.rankboard", "LeaderBoardPanel");
        py::object num_to_show = global("game_params")["ui"]["num_leaderboard_entries"];
        py::object resp = global("api_client").attr("get_leaderboard")(py::arg("num_to_show") = num_to_show,
                                                                       py::arg("is_around_me") = is_around_me);
        if (py::bool_(resp.attr("get")("error"))) return close_with_line(state, text::kLoadFailed);
        py::object lst_players = resp.attr("get")("results_by_category");
        if (!py::bool_(lst_players)) return close_with_line(state, text::kDataEmpty);
        py::object panel = leaderboard_panel_class(
            py::arg("lst_players") = lst_players, py::arg("num_to_show") = num_to_show,
            py::arg("language") = state.attr("language"), py::arg("my_user_id") = state.attr("my_user_id"),
            py::arg("btn_bg_color") = global("button_color"), py::arg("btn_text_color") = global("bn_text_color"));
        panel.attr("pos_hint") = popups::centred();
        panel.attr("size_hint") = share(0.6, 0.85);
        panel.attr("font_name") = global("font_regular");
        panel.attr("font_sp") = font_size();
        state.attr("dashboard_popup").attr("dismiss")();
        table_widget().attr("add_widget")(panel);
    });
}

}  // namespace

py::object leaderboard_action(const py::object& state) {
    py::cpp_function action(&open_leaderboard_panel, py::name("open_leaderboard_panel"), py::arg("state"),
                            py::arg("instance"), py::arg("is_around_me") = false);
    return toolkit::bind_partial(action, state);
}

}  // namespace quorv::quorvan::dashboard
