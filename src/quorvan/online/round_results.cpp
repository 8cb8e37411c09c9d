// The end of an online round for the user: the win or loss sound, the records update, the
// records popup with the level-up and title-up pictures, and the records sent to the server.
//
// Runs on the UI thread; its pause of 1 s is a clock callback, so the popup and the table
// go on drawing meanwhile. The records update (which may read the server's profile) and the
// upload run on the account lane, after the account calls made before them. The update puts
// the counted round in the outbox (records_outbox.hpp) and the upload follows it at once:
// neither a quit nor a sign-out drops it once the round is counted, and where the server's
// answer does not come the round waits in the outbox for the account's next start or sign-in.
#include <cmath>
#include <string>

#include "core/progression/experience.hpp"
#include "quorvan/account_calls.hpp"
#include "quorvan/app/records_intake.hpp"
#include "quorvan/app/records_outbox.hpp"
#include "quorvan/checked_values.hpp"
#include "quorvan/handler_guard.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/online/online.hpp"
#include "quorvan/round/round_control.hpp"
#include "quorvan/round/table_updates.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::online {

namespace {

constexpr double kShowDelay = 0.1;
constexpr double kRecordsPause = 1.0;
constexpr double kLevelUpShown = 1.5;
constexpr double kTitleUpShown = 2.0;
constexpr int kCardBacks = 1;

const char* outcome_sound(bool won) { return won ? "sound_won" : "sound_lost"; }

// The records popup's content, read when the post runs.
void add_to_popup(const py::object& picture) { global("records_popup").attr("content").attr("add_widget")(picture); }
void remove_from_popup(const py::object& picture) {
    global("records_popup").attr("content").attr("remove_widget")(picture);
}

void show_in_popup(const py::object& picture, double shown_for, bool won) {
    round::post(toolkit::bind_partial(py::cpp_function(&add_to_popup, py::name("add_to_records_popup")), picture),
                kShowDelay);
    if (py::bool_(global("sound_effect_on"))) {
        round::stop_sound(outcome_sound(won));
        round::play_sound("sound_level_up", true);
    }
    round::post(toolkit::bind_partial(py::cpp_function(&remove_from_popup, py::name("remove_from_records_popup")),
                                      picture),
                shown_for);
}

// On the account lane, after the calls before it: a player signed out meanwhile (or never
// signed in) has no account to send the records to.
void send_records_now() {
    if (!py::bool_(global("IS_LOGGED_IN"))) {
        toolkit::log_info("Not signed in: the round's records stay on this device.");
        return;
    }
    app::send_kept_records(global("api_client"));
}

void show_updated_records(const py::object& state) {
    const bool won = py::bool_(state.attr("is_in_winning_team"));
    const bool level_up = py::bool_(state.attr("is_level_up"));
    const bool title_up = py::bool_(state.attr("is_title_level_up"));
    py::object root = state.attr("root");
    round::post_module("update_records_popup", py::make_tuple(level_up, title_up), kShowDelay);
    round::post_screen("update_bottom_display", py::make_tuple(kCardBacks), kShowDelay);
    if (level_up) show_in_popup(root.attr("level_up_img"), kLevelUpShown, won);
    if (title_up) show_in_popup(root.attr("title_up_img"), kTitleUpShown, won);
}

void after_the_pause(const py::object& state) {
    guarded("The round results", [&] {
        // What is shown belongs to the table visit and round of the result.
        round::PostsBelongTo visit(state.attr("belongs_to"));
        if (round::posts_still_belong()) show_updated_records(state);
    });
}

// On the UI thread, with what the records update answered: the pause, then the rest.
void after_the_update(const py::object& state, const py::tuple& raised) {
    state.attr("is_level_up") = raised[0];
    state.attr("is_title_level_up") = raised[1];
    toolkit::schedule_once(
        toolkit::bind_partial(py::cpp_function([](const py::object& held, const py::args&) { after_the_pause(held); },
                                               py::name("round_results_after_pause")),
                              state),
        kRecordsPause * round::pace());
}

py::object update_records(const py::object& is_in_winning_team, const py::object& is_1v3, const py::object& total_score,
                          const py::object& num_user) {
    return global("update_player_records")(is_in_winning_team, is_1v3, total_score, num_user);
}

// A flag of a result as the server may send it: true or false, a number read as true when it
// is not zero, or none (a missing flag), read as false. A text ("false" would read as true),
// a list or a record is no flag.
bool is_result_flag(const py::handle& flag) {
    if (flag.is_none() || py::isinstance<py::int_>(flag)) return true;
    return py::isinstance<py::float_>(flag) && std::isfinite(flag.cast<double>());
}

// The names of the values no round can give, or the empty text: the two flags as above, the
// total a round total (none lets the records take the server's figures), and the user count
// one of the table's seats.
std::string unusable_result_values(const py::object& is_in_winning_team, const py::object& is_1v3,
                                   const py::object& total_score, const py::object& num_user) {
    std::string names;
    auto refuse_unless = [&](bool usable, const char* name) {
        if (!usable) names += (names.empty() ? "" : ", ") + std::string(name);
    };
    refuse_unless(is_result_flag(is_in_winning_team), "is_in_winning_team");
    refuse_unless(is_result_flag(is_1v3), "is_1v3");
    refuse_unless(total_score.is_none() || app::round_total(total_score), "total_score");
    refuse_unless(is_whole_number_within(num_user, 1, core::progression::kMostUsers), "num_user");
    return names;
}

void on_round_results(const py::object& is_in_winning_team, const py::object& is_1v3, const py::object& total_score,
                      const py::object& num_user) {
    guarded("on_round_results", [&] {
        // A result no round can give changes no record and sends nothing.
        const std::string unusable = unusable_result_values(is_in_winning_team, is_1v3, total_score, num_user);
        if (!unusable.empty()) {
            toolkit::log_warning("A round result was refused: its %s cannot come from a round.", unusable);
            return;
        }
        py::object root = screen_attr("game_app").attr("root");
        const bool won = py::bool_(is_in_winning_team);
        round::post(toolkit::bind_partial(py::cpp_function([](const py::object& in_winning_team) {
                        global("open_records_popup")(in_winning_team, global("language"));
                    }, py::name("open_records_popup_now")), is_in_winning_team),
                    kShowDelay);
        round::play_sound(outcome_sound(won));
        // A total given as a float holding a whole number counts as that number.
        const py::object total = total_score.is_none() ? total_score : py::object(*app::round_total(total_score));
        py::kwargs values;
        values["root"] = root;
        values["is_in_winning_team"] = is_in_winning_team;
        values["belongs_to"] = round::posts_belong_to();
        const py::object state = toolkit::make_state(values);
        on_account_lane("The round's records",
                        toolkit::bind_partial(py::cpp_function(&update_records, py::name("update_round_records")),
                                              is_in_winning_team, is_1v3, total, num_user),
                        {toolkit::bind_partial(py::cpp_function(&after_the_update, py::name("round_records_updated")),
                                               state)});
        on_account_lane("The records upload", py::cpp_function(&send_records_now, py::name("send_records_now")), {},
                        {.ends_with_session = false});
    });
}

}  // namespace

void define_round_results(py::module_& m) {
    m.def("on_round_results", &on_round_results, py::arg("is_in_winning_team") = false, py::arg("is_1v3") = false,
          py::arg("total_score") = py::none(), py::arg("num_user") = 1,
          "Closes an online round for the user: sound, records, the records popup and the records sent.");
}

}  // namespace quorv::quorvan::online
