// The end of the round: who won, the result sounds, the records and their popup, the records
// upload, and the reminder to sign in for a person who is not signed in. Once its result is
// shown, the round counts, whatever stops the round after that: the records update puts it in
// the outbox (records_outbox.hpp), and the upload goes from there.
#include "quorvan/account_calls.hpp"
#include "quorvan/app/records_outbox.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/round/round_buttons.hpp"
#include "quorvan/round/round_control.hpp"
#include "quorvan/round/round_engine.hpp"
#include "quorvan/round/table_updates.hpp"
#include "quorvan/texts.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::round {

namespace {

constexpr long kWinningScore = 80;

constexpr Bilingual kReminderTitle{"Login Reminder", "登录提醒"};
constexpr Bilingual kReminderText{
    "By creating a free account and logging in, \nyour game experience will be saved on the server, \nand can be "
    "synchronized across different devices.",
    "创建免费账号，登录后，\n您的游戏经验将保存在服务器，\n可在不同设备间同步。"};
constexpr Bilingual kShowingReminder{"showing login reminder ...", "提醒注册登录..."};
constexpr Bilingual kOpeningLogin{"opening login window ...", "打开登录窗口..."};

// records_popup.content.<method>(widget), the popup read when the call runs.
void change_popup_content(const py::str& method, const py::object& widget, const py::args&) {
    py::object popup = global("records_popup");
    if (popup.is_none()) return;
    popup.attr("content").attr(method)(widget);
}

void post_popup_content(const char* method, const py::object& widget, double delay) {
    static auto* runner = new py::object(py::cpp_function(&change_popup_content, py::name("change_records_popup")));
    post(toolkit::bind_partial(*runner, py::str(method), widget), delay);
}

void celebrate(const RoundContext& round, const char* image, double shown_for, bool won) {
    py::object picture = round.table.attr(image);
    post_popup_content("add_widget", picture, 0.1);
    if (sound_effects_on()) {
        stop_sound(won ? "sound_won" : "sound_lost");
        play_sound("sound_level_up");
    }
    post_popup_content("remove_widget", picture, shown_for);
}

void remind_to_sign_in(const RoundContext& round) {
    set_global("register_reminder_count", py::int_(0));
    if (py::bool_(global("IS_MOBILE")) && has_global("AdMob") &&
        py::bool_(global("AdMob").attr("isInterstitialReady")())) {
        global("AdMob").attr("showInterstitial")();
        return;
    }
    set_disabled(round.table, "new_button", true);
    show_message(round.table, localized(kShowingReminder));
    post_module("open_warning_popup", py::make_tuple(localized(kReminderTitle), localized(kReminderText), true));
    show_message(round.table, localized(kOpeningLogin));
    post_module("open_login_popup", py::make_tuple(py::none()), 5.0);
    show_message(round.table, py::str(""));
    set_disabled(round.table, "new_button", false);
}

// The result is shown: the round counts even when it is stopped meanwhile (a quit, a new game).
void pause_before_counting() {
    try {
        round::sleep(1.0);
    } catch (const RoundStopped&) {
    }
}

// On the account lane, after the calls before it; a quit does not drop it. Where the server's
// answer does not come, the records wait in the outbox for the account's next start or
// sign-in. Signed out, the records are the guest's, with no account to send them to.
void upload_when_connected() {
    if (!py::bool_(global("IS_LOGGED_IN")) || !py::bool_(global("is_connected")())) return;
    toolkit::log_info("Updating player records on server...");
    app::send_kept_records(global("api_client"));
}

}  // namespace

void end_round(RoundContext& round) {
    // Auto play ends with the round: the button reads what the next round starts with.
    set_disabled(round.table, "auto_play_button", true);
    set_label_text(round.table.attr("auto_play_button"), global("auto_button_text"));
    set_disabled(round.table, "play_button", true);
    post_screen("update_score_display", py::tuple(), 0.0);
    post_screen("clear_trick_display", py::tuple(), 1.0);
    const bool in_attack = py::bool_(screen_attr("human_player").attr("in_attack_team"));
    bool won = false;
    if (screen_attr("total_attack_score").cast<long>() >= kWinningScore) {
        won = in_attack;
        show_message(round.table, global("protect_host_message_f"));
    } else {
        won = !in_attack;
        show_message(round.table, global("protect_host_message_s"));
    }
    play_sound(won ? "sound_won" : "sound_lost");
    post_module("open_records_popup", py::make_tuple(won, global("language")));
    pause_before_counting();
    py::tuple ups = global("update_player_records")(won, round.is_1v3);
    if (py::bool_(global("IS_LOGGED_IN"))) {
        on_account_lane("The records upload", py::cpp_function(&upload_when_connected, py::name("upload_when_connected")),
                        {}, {.ends_with_session = false});
    }
    check_round();
    const bool level_up = py::bool_(ups[0]), title_up = py::bool_(ups[1]);
    post_module("update_records_popup", py::make_tuple(level_up, title_up));
    round::sleep(1.0);
    if (level_up) celebrate(round, "level_up_img", 1.5, won);
    if (title_up) celebrate(round, "title_up_img", 2.0, won);
    set_global("register_reminder_count", py::int_(global("register_reminder_count").cast<long>() + 1));
    if (py::bool_(global("IS_LOGGED_IN"))) {
        round::sleep(1.0);
    } else if (global("register_reminder_count").cast<long>() >= global("REGISTER_REMINDER_ROUNDS").cast<long>()) {
        remind_to_sign_in(round);
    }
    set_global("is_game_over", py::bool_(true));
    buttons_at_round_end(round.table);
    toolkit::log_info("==== Game over for this round. =====");
}

}  // namespace quorv::quorvan::round
