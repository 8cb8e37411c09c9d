// The dashboard's leaderboard opener: the top players or the players around this one, laid
// over the table in a new leaderboard panel. The dashboard closes at the press and the message
// line says the leaderboard is loading while the server is asked on a worker; the answer lays
// the panel, or a line for a failed or empty answer, on the table when it arrives, in the
// language the game shows then. The table shows one leaderboard: a new one takes the place of
// the one shown. From the press on the panel is a layer asked for: the back key cancels it, and
// the loading line goes with it.
#include "quorvan/dashboard/dashboard.hpp"
#include "quorvan/dashboard/dashboard_support.hpp"
#include "quorvan/dashboard/dashboard_texts.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popup_frame.hpp"
#include "quorvan/popups/server_request.hpp"
#include "toolkit/callbacks.hpp"

namespace quorv::quorvan::dashboard {

namespace {

constexpr const char* kWhat = "open_leaderboard_panel";

// On the worker.
py::object ask_leaderboard(const py::object& api_client, const py::object& num_to_show, const py::object& is_around_me) {
    return api_client.attr("get_leaderboard")(py::arg("num_to_show") = num_to_show, py::arg("is_around_me") = is_around_me);
}

void take_off_the_leaderboard(const py::object& table, const py::object& leaderboard_panel_class) {
    for (py::handle child : py::list(table.attr("children"))) {
        if (py::isinstance(child, leaderboard_panel_class)) table.attr("remove_widget")(child);
    }
}

// On the UI thread, with the server's answer.
void show_leaderboard(const py::object& state, const py::object& leaderboard_panel_class, const py::object& num_to_show,
                      const py::object& resp) {
    const py::object language = global("language");
    guarded_action(kWhat, language, [&] {
        if (py::bool_(resp.attr("get")("error"))) return show_message(in_language(text::kLoadFailed, language));
        py::object lst_players = resp.attr("get")("results_by_category");
        if (!py::bool_(lst_players)) return show_message(in_language(text::kDataEmpty, language));
        py::object panel = leaderboard_panel_class(
            py::arg("lst_players") = lst_players, py::arg("num_to_show") = num_to_show, py::arg("language") = language,
            py::arg("my_user_id") = state.attr("my_user_id"), py::arg("btn_bg_color") = global("button_color"),
            py::arg("btn_text_color") = global("bn_text_color"));
        panel.attr("pos_hint") = popups::centred();
        panel.attr("size_hint") = share(0.6, 0.85);
        panel.attr("font_name") = global("font_regular");
        panel.attr("font_sp") = font_size();
        show_message(py::str(""));
        py::object table = table_widget();
        take_off_the_leaderboard(table, leaderboard_panel_class);
        table.attr("add_widget")(panel);
    });
}

void report_leaderboard_failure(const py::object& error) {
    report_failure(kWhat, global("language"), py::str(error).cast<std::string>().c_str());
}

void open_leaderboard_panel(const py::object& state, const py::object& /*instance*/, const py::object& is_around_me) {
    guarded_action(kWhat, state.attr("language"), [&] {
        py::object leaderboard_panel_class = import_name("QuorvCode.rankboard", "LeaderBoardPanel");
        py::object num_to_show = global("game_params")["ui"]["num_leaderboard_entries"];
        py::cpp_function ask(&ask_leaderboard, py::name("ask_leaderboard"));
        py::cpp_function show(&show_leaderboard, py::name("show_leaderboard"));
        popups::Request request{"The leaderboard",
                                toolkit::bind_partial(ask, global("api_client"), num_to_show, is_around_me),
                                toolkit::bind_partial(show, state, leaderboard_panel_class, num_to_show),
                                py::cpp_function(&report_leaderboard_failure, py::name("report_leaderboard_failure"))};
        request.opens_a_layer = true;
        request.on_cancelled = line_clearer();
        popups::request_once(toolkit::make_state(), request);  // each press its own: none waits for another
        show_message(in_language(text::kLeaderboardLoading, state.attr("language")));
        state.attr("dashboard_popup").attr("dismiss")();
    });
}

}  // namespace

py::object leaderboard_action(const py::object& state) {
    py::cpp_function action(&open_leaderboard_panel, py::name("open_leaderboard_panel"), py::arg("state"),
                            py::arg("instance"), py::arg("is_around_me") = false);
    return toolkit::bind_partial(action, state);
}

}  // namespace quorv::quorvan::dashboard
