// on_login_success and on_logout_success: what changes once an account has signed in or out.
//
// Callers run on the UI thread, on sign-in workers, on a timer thread and on the presence
// manager's thread. State and server calls stay on the caller's thread; widget changes run
// on the UI thread (see on_ui), in the order below.
#include "quorvan/accounts/account_texts.hpp"
#include "quorvan/accounts/accounts.hpp"
#include "quorvan/accounts/form_support.hpp"
#include "quorvan/app/records_outbox.hpp"
#include "quorvan/app/refused_profile_fields.hpp"
#include "quorvan/dashboard/dashboard.hpp"
#include "quorvan/handler_guard.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/online/table_entry.hpp"
#include "quorvan/round/round_buttons.hpp"
#include "quorvan/round/round_reset.hpp"
#include "toolkit/background_call.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::accounts {

namespace {

// Widget steps. `root` is the table widget of the active screen, or None before one exists.

void show_signed_in_buttons(py::object root) {
    if (root.is_none()) return;
    root.attr("login_button").attr("text") = global("logout_button_text");
    root.attr("dashboard_button").attr("disabled") = false;
    // A round resumed from a save keeps Save off (round_buttons.hpp), also across a new sign-in.
    if (round::round_may_be_saved()) root.attr("save_button").attr("disabled") = false;
    root.attr("load_button").attr("disabled") = false;
}

void show_signed_out_buttons(py::object root) {
    if (root.is_none()) return;
    root.attr("login_button").attr("text") = global("login_button_text");
    root.attr("dashboard_button").attr("disabled") = true;
}

// The outcome is a notice, held on the line as every notice is.
void show_line(py::object root, py::object text) {
    if (!root.is_none()) show_message(text);
}

void enable_history_button(py::object root) {
    if (!root.is_none()) root.attr("history_button").attr("disabled") = false;
}

void enable_warning_ok() {
    py::object ok_button = global("warning_popup_OK");
    if (!ok_button.is_none()) ok_button.attr("disabled") = false;
}

void refresh_local_seat() { game_screen().attr("update_player_local_display")(py::arg("player_id") = 0); }

// Sign-out steps take the table widget shown when they run.
void show_signed_out_buttons_now() { show_signed_out_buttons(table_widget()); }
void show_line_now(py::object text) { show_line(table_widget(), std::move(text)); }

void prepare_ads_for_signed_in_player() {
    py::object ads = global("AdMob");
    if (truthy(ads.attr("isInterstitialReady")())) ads.attr("clearInterstitial")();
    const char* platform = truthy(global("IS_ANDROID")) ? "android" : "ios";
    py::object unit_id = global("game_params")["ad"][platform][global("rwd_id_str")];
    if (truthy(ads.attr("canRequestAds")())) ads.attr("preloadRewarded")(unit_id);
}

void on_login_success(py::object response) {
    if (!py::isinstance<py::dict>(response)) throw py::type_error("on_login_success takes the sign-in reply record");
    py::object root = table_widget();
    global("token_manager").attr("save_tokens")(response.attr("get")("access_token"), response.attr("get")("refresh_token"));
    set_global("IS_LOGGED_IN", py::bool_(true));
    on_ui("on_login_success", py::cpp_function(&show_signed_in_buttons), py::make_tuple(root));
    // Only a bonus granted by this check is announced.
    set_global("exp_award_msg", py::str(""));
    global("check_user_info")(global("token_manager"), global("api_client"));
    if (!truthy(global("IS_LOGGED_IN"))) {
        // The tokens stay stored: the next session check may still succeed with them.
        on_ui("on_login_success", py::cpp_function(&show_signed_out_buttons), py::make_tuple(root));
        on_ui("on_login_success", py::cpp_function(&show_line), py::make_tuple(root, localized(text::kSignInIncomplete)));
        toolkit::log_warning("Sign-in not completed: the session check left the player signed out.");
        return;
    }
    py::object award = global("exp_award_msg");
    on_ui("on_login_success", py::cpp_function(&show_line),
          py::make_tuple(root, truthy(award) ? award : py::object(localized(text::kSignedIn))));
    global("set_game_parameters")(py::arg("apiclient") = global("api_client"));
    on_ui("on_login_success", py::cpp_function(&enable_history_button), py::make_tuple(root));
    toolkit::log_info("Logged in successfully.");
    on_ui("on_login_success", py::cpp_function(&enable_warning_ok), py::make_tuple());
    if (truthy(global("IS_MOBILE"))) prepare_ads_for_signed_in_player();
}

void push_player_data() {
    py::object api_client = global("api_client");
    guarded("Sending the records at sign-out", [&] { app::send_records(api_client); });
    guarded("Sending the profile at sign-out", [&] {
        py::object settings = global("params");
        py::dict fields;
        fields["language"] = global("preferred_language");
        fields["avatar"] = settings["avatar_files"][py::int_(0)];
        fields["nickname"] = settings.attr("get")("nickname");
        app::send_profile_fields(api_client, fields);
    });
}

// The guest's records file. A round played while signed in keeps the account's records there
// too (up to LOGIN_REMINDER_LEVEL), and the next account's first sign-in would take them up.
void remove_guest_records() {
    try {
        import_name("os", "remove")(global("PLAYER_RECORD_PATH"));
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_FileNotFoundError)) throw;
    }
}

// What the account filled, so that none of it reaches the next account's profile: its records
// and settings (saved as the defaults), the seats' avatars (the next sign-in starts from them,
// as the settings do) and the profile fields refused from it.
void forget_account() {
    set_global("player_records", deep_copy(global("player_records_default")));
    set_global("params", deep_copy(global("params_default")));
    set_global("avatar_files", global("params")["avatar_files"]);
    app::forget_refused_profile_fields();
    app::forget_signed_in_account();
    guarded("Saving the default settings", [] { global("save_params")(global("params")); });
}

// A step on the table the sign-out lands on: after the round reset of its switch.
void on_ui_after_switch(const char* what, const py::cpp_function& step, const py::tuple& args) {
    round::after_round_resets(what, import_name("functools", "partial")(step, *args));
}

// Every step that can fail is logged and passed over, so the tokens are always removed.
// The answers still coming for the account, and its calls not begun, end with its session.
void on_logout_success(const py::object& /*instance*/, bool account_deleted) {
    set_global("IS_LOGGED_IN", py::bool_(false));
    // Before the buttons change: they are the single-player table's.
    online::leave_table_at_sign_out();
    toolkit::end_session_calls();
    guarded("Stopping the presence connection", [] { global("ws_mgr").attr("stop")(); });
    global("ws_mgr").attr("_session_id") = py::none();
    on_ui_after_switch("on_logout_success", py::cpp_function(&show_signed_out_buttons_now), py::make_tuple());
    // Its lists are the account's, and their answers still coming are dropped.
    on_ui_after_switch("on_logout_success", py::cpp_function(&dashboard::close_friends_panel), py::make_tuple());
    if (!account_deleted) push_player_data();
    guarded("Removing the account's records from the guest's file", &remove_guest_records);
    forget_account();
    on_ui_after_switch("on_logout_success", py::cpp_function(&refresh_local_seat), py::make_tuple());
    global("api_client").attr("logout")();
    toolkit::log_info("Logged out.");
    on_ui_after_switch("on_logout_success", py::cpp_function(&show_line_now), py::make_tuple(localized(text::kSignedOut)));
}

}  // namespace

void define_outcomes(py::module_& m) {
    m.def("on_login_success", &on_login_success, py::arg("response"),
          "Completes a sign-in the server accepted: stores the tokens, checks the session and shows the signed-in state.");
    m.def("on_logout_success", &on_logout_success, py::arg("instance") = py::none(), py::arg("account_deleted") = false,
          "Signs the player out: pushes the player's data, resets the local data and ends the server session.");
}

}  // namespace quorv::quorvan::accounts
