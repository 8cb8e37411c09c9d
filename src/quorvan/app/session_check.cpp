// check_user_info: resumes a stored sign-in at start-up and completes every sign-in. It opens
// the server session, copies the profile into the local state, keeps the daily login streak,
// and otherwise loads the guest's own records.
//
// Records at a sign-in: the guest file's records (the defaults when they are above
// LOGIN_REMINDER_LEVEL) replace the server's only when they are higher, by level and then by
// experience within the level; otherwise the server's records become player_records. So
// no upload ever lowers the records the server holds. Records an upload could not deliver for
// the account go ahead of the server's (records_outbox.hpp).
#include <algorithm>
#include <optional>
#include <string>

#include "quorvan/app/app.hpp"
#include "quorvan/app/guest_records.hpp"
#include "quorvan/app/records_intake.hpp"
#include "quorvan/app/records_outbox.hpp"
#include "quorvan/app/refused_profile_fields.hpp"
#include "quorvan/checked_values.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/texts.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/python_errors.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::app {

namespace {

constexpr int kBonusPerDay = 100;
constexpr int kBonusCap = 5000;

bool is_empty(const py::object& value) { return value.is_none() || !py::bool_(value); }

// The signed-out look of the table screen shown now, as a sign-out leaves it.
void show_signed_out() {
    py::object screen = screen_attr("game_app");
    if (screen.is_none()) return;
    py::object table = screen.attr("root");
    if (py::hasattr(table, "login_button")) table.attr("login_button").attr("text") = global("login_button_text");
    if (py::hasattr(table, "dashboard_button")) table.attr("dashboard_button").attr("disabled") = true;
}

void redraw_own_seat() {
    game_screen().attr("update_player_local_display")(py::arg("player_id") = 0);
}

// The check ends without a signed-in user; the tokens stay for the next check.
void count_as_signed_out() {
    set_global("IS_LOGGED_IN", py::bool_(false));
    forget_signed_in_account();
    toolkit::post_to_ui(py::cpp_function(&show_signed_out, py::name("show_signed_out")));
}

// The session this check opened, left when it ends signed out: no invitation, table or round
// result reaches a player who is not signed in.
void leave_session(const py::object& ws_mgr, const py::object& api_client) {
    ws_mgr.attr("stop")();
    ws_mgr.attr("_session_id") = py::none();
    api_client.attr("session_id") = py::none();
}

// The session id, or nullopt when the server did not open a session.
std::optional<py::object> activate(const py::object& api_client) {
    try {
        py::object reply = api_client.attr("activate_session")(py::arg("device_id") = global("INSTALL_ID"));
        py::object body = reply.attr("json")();
        if (py::isinstance<py::dict>(body) && body.attr("get")("ok").is(py::bool_(true))) {
            return body.attr("get")("session_id");
        }
    } catch (py::error_already_set& error) {
        if (!toolkit::is_ordinary_error(error)) throw;
    }
    return std::nullopt;
}

py::object today() {
    py::object utc = import_name("datetime", "timezone").attr("utc");
    return import_name("datetime", "datetime").attr("now")(utc).attr("date")();
}

// The profile's streak, 0 when it holds no usable count.
py::object login_streak(const py::object& profile) {
    py::object days = profile.attr("get")("consecutive_login_days", 0);
    if (is_whole_number_within(days, 0, kMaxRecordCount)) return days;
    toolkit::log_warning("The profile's consecutive_login_days is not usable; the streak counts from 0.");
    return py::int_(0);
}

// The daily streak: the day after the last sign-in raises it and earns the bonus, a gap of
// two days or more resets it, the same day changes nothing.
void keep_streak(const py::object& api_client, const py::object& profile, const py::object& last_login) {
    py::object date = import_name("datetime", "datetime").attr("fromisoformat")(py::str(last_login)).attr("date")();
    py::object now = today();
    const long days = (now - date).attr("days").cast<long>();
    toolkit::log_debug("Last login date: %s, today: %s, days diff: %s", date.attr("isoformat")(),
                       now.attr("isoformat")(), days);
    if (days >= 2) {
        api_client.attr("update_profile_settings")(py::arg("last_login_date") = now.attr("isoformat")(),
                                                   py::arg("consecutive_login_days") = 0);
    } else if (days == 1) {
        py::object count = login_streak(profile) + py::int_(1);
        api_client.attr("update_profile_settings")(py::arg("last_login_date") = now.attr("isoformat")(),
                                                   py::arg("consecutive_login_days") = count);
        // The bonus is announced only once the server has granted it.
        if (api_client.attr("update_game_progress")(py::arg("bonus_exp") = "login").is_none()) {
            toolkit::log_warning("The server did not grant the daily bonus; none is announced.");
            return;
        }
        const long bonus = std::min<long>(kBonusPerDay * count.cast<long>(), kBonusCap);
        const std::string days_text = py::str(count);
        const std::string bonus_text = std::to_string(bonus);
        py::str notice(is_chinese() ? "连续登录 " + days_text + " 天，奖励 " + bonus_text + " 经验值！"
                                    : "Consecutive login " + days_text + " days, bonus " + bonus_text +
                                          " exp awarded!");
        set_global("exp_award_msg", notice);
        toolkit::log_info("%s", notice);
    }
}

// The guest's records are carried up only over a profile whose level and experience are known:
// over one without them the check could not tell that it never lowers the server's records.
// Records carried up are in the outbox before the sign-in date is sent: once it is, no start
// is a first sign-in any more, and only the outbox still holds them.
void first_recorded_sign_in(const py::object& token_manager, const py::object& api_client, const py::dict& profile) {
    py::object guest = guest_records(token_manager);
    if (!guest.is_none() && guest.attr("get")("current_level", 1) > global("LOGIN_REMINDER_LEVEL")) {
        guest = deep_copy(global("player_records_default"));
    }
    const std::optional<py::tuple> server = level_and_exp(profile);
    const bool carried_up = !guest.is_none() && server && *level_and_exp(guest.cast<py::dict>()) > *server;
    if (carried_up) {
        set_global("player_records", guest);
        keep_player_records();
    }
    api_client.attr("update_profile_settings")(py::arg("app_name") = global("APP_NAME"),
                                               py::arg("last_login_date") = today().attr("isoformat")(),
                                               py::arg("consecutive_login_days") = 0);
    if (carried_up) {
        send_kept_records(api_client);
    } else {
        global("update_local_records")(profile);
    }
}

void signed_in_with_profile(const py::object& token_manager, const py::object& api_client, const py::dict& profile) {
    set_global("IS_LOGGED_IN", py::bool_(true));
    if (is_empty(profile.attr("get")("avatar"))) {
        py::object avatars = global("params").attr("get")("avatar_files", global("avatar_files_default"));
        api_client.attr("update_profile_settings")(py::arg("avatar") = avatars[py::int_(0)]);
    }
    global("update_local_params")(profile, api_client);
    if (!screen_attr("game_app").is_none()) {
        toolkit::post_to_ui(py::cpp_function(&redraw_own_seat, py::name("redraw_own_seat")));
    }
    toolkit::log_info("Logged in with valid token.");
    note_signed_in_account(profile);
    const py::dict with_kept = with_kept_records(api_client, profile);
    py::object last_login = profile.attr("get")("last_login_date", "");
    if (is_empty(last_login)) {
        first_recorded_sign_in(token_manager, api_client, with_kept);
        return;
    }
    // The bonus goes over the server's records once the ones kept here have reached it: their
    // later send would set the experience back to theirs.
    if (holds_kept_records(profile)) {
        toolkit::log_info("The daily bonus waits until the records kept on this device reach the server.");
        global("update_local_records")(with_kept);
        return;
    }
    try {
        keep_streak(api_client, profile, last_login);
    } catch (py::error_already_set& error) {
        if (!toolkit::is_ordinary_error(error)) throw;
        toolkit::log_warning("Login streak skipped: %s", error.value());
    }
    // Without a second profile the first one's records stand, not the ones from before the sign-in.
    py::object again = api_client.attr("get_data_profile")();
    if (!py::isinstance<py::dict>(again) || is_empty(again)) {
        toolkit::log_warning("The profile could not be loaded again; its records are the first load's.");
        again = with_kept;
    }
    // Records still kept (their send failed) stay ahead of the server's.
    global("update_local_records")(with_kept_records(api_client, again.cast<py::dict>()));
}

void run_check(const py::object& token_manager, const py::object& api_client) {
    if (is_empty(token_manager.attr("refresh_token"))) return;
    if (token_manager.attr("is_expired")().cast<bool>() &&
        !py::bool_(token_manager.attr("refresh_access_token")())) {
        count_as_signed_out();
        return;
    }
    const std::optional<py::object> session_id = activate(api_client);
    if (!session_id) {
        toolkit::log_warning("Failed to activate session with existing token.");
        count_as_signed_out();
        return;
    }
    py::object ws_mgr = global("ws_mgr");
    ws_mgr.attr("_session_id") = *session_id;
    ws_mgr.attr("start")();
    api_client.attr("session_id") = *session_id;
    py::object profile = api_client.attr("get_data_profile")();
    if (is_empty(profile) || !py::isinstance<py::dict>(profile)) {
        count_as_signed_out();
        toolkit::log_warning("Failed to load user profile");
        leave_session(ws_mgr, api_client);
        return;
    }
    signed_in_with_profile(token_manager, api_client, profile.cast<py::dict>());
}

// A stored sign-in the check did not resume (refused, or the server out of reach) or a start
// without the server could not: the game closed signed in, so the records, the nickname and the
// avatars are still that account's. They are not this session's, so neither the guest nor the
// next account to sign in here takes any of them; the settings file keeps them, as the token
// store keeps the tokens, for the next start's check.
void forget_unresumed_account() {
    set_global("player_records", deep_copy(global("player_records_default")));
    py::object params = global("params");
    for (const char* key : {"nickname", "avatar_files"}) params[key] = deep_copy(global("params_default")[key]);
    set_global("avatar_files", params["avatar_files"]);
    forget_refused_profile_fields();
    if (!screen_attr("game_app").is_none()) {
        toolkit::post_to_ui(py::cpp_function(&redraw_own_seat, py::name("redraw_own_seat")));
    }
    toolkit::log_info("The stored sign-in was not resumed; this session keeps none of its account's values.");
}

// Never raises: it runs on the start-up thread, which must go on to open the table.
void check_user_info(const py::object& token_manager, const py::object& api_client) {
    // A sign-in sets IS_LOGGED_IN before its check; a check that starts signed out resumes one.
    const bool resuming = !py::bool_(global("IS_LOGGED_IN")) && !is_empty(token_manager.attr("refresh_token"));
    try {
        run_check(token_manager, api_client);
    } catch (py::error_already_set& error) {
        if (!toolkit::is_ordinary_error(error)) throw;
        toolkit::log_error_with_trace(error, "check_user_info failed: %s", error.value());
    }
    if (resuming && !py::bool_(global("IS_LOGGED_IN"))) forget_unresumed_account();
    load_guest_records(token_manager);
}

}  // namespace

void start_without_the_server(const py::object& token_manager) {
    if (!is_empty(token_manager.attr("refresh_token"))) forget_unresumed_account();
    load_guest_records(token_manager);
}

void define_session_check(py::module_& m) {
    m.def("check_user_info", &check_user_info, py::arg("token_manager"), py::arg("api_client"),
          "Resumes a stored sign-in: session, profile, records and the daily login streak.");
}

}  // namespace quorv::quorvan::app
