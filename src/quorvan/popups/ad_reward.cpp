// The rewarded advertisement: the offer popup, and the poll that grants its bonus.
#include "quorvan/handler_guard.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popup_frame.hpp"
#include "quorvan/popups/popups.hpp"
#include "quorvan/texts.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/records.hpp"

namespace quorv::quorvan::popups {

namespace {

namespace tk = quorv::toolkit;

constexpr double kPollSeconds = 0.5;

constexpr Bilingual kTitle{"Earn Bonus Exp", "获取额外经验值"};
constexpr Bilingual kOfferHead{"Watch a short ad to earn +", "打开观看广告获取 +"};
constexpr Bilingual kOfferTail{" bonus EXP?", " 额外经验值？"};
constexpr Bilingual kWatch{"Watch Ad", "打开广告"};
constexpr Bilingual kNotNow{"Not Now", "下次再说"};

// game_params["ad"]["ad_bonus_exp"], or None when the server's record has none.
py::object ad_bonus() {
    py::dict ad = tk::as_record(tk::record_field(tk::as_record(global("game_params")), "ad", py::none()));
    return tk::record_field(ad, "ad_bonus_exp", py::none());
}

py::object clock() { return global("Clock"); }

// The poll stops at the first run that finds no advertisement on screen. A bridge that fails
// ends the polling too, so it never repeats an error twice a second.
void check_ad_reward(const py::object&) {
    py::object poll = global("check_ad_reward");
    try {
        py::object ads = global("AdMob");
        if (py::bool_(ads.attr("isRewardedShowing")())) return;
        clock().attr("unschedule")(poll);
        if (!py::bool_(ads.attr("wasRewardEarned")())) return;
        py::object bonus = ad_bonus();
        if (bonus.is_none()) {
            tk::log_warning("The game parameters carry no advertisement bonus; none is granted.");
            return;
        }
        set_global("AD_BONUS_EXP", bonus);
        ads.attr("resetRewardState")();
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_Exception)) throw;
        clock().attr("unschedule")(poll);
        log_handler_error("check_ad_reward", error.what());
    }
}

// The popup closes even when the bridge fails, since it has no other way to close.
void on_open_ad(const py::object& state, const py::object&) {
    guarded("on_open_ad", [&] {
        py::object ads = global("AdMob");
        ads.attr("resetRewardState")();
        ads.attr("showRewarded")();
        clock().attr("schedule_interval")(global("check_ad_reward"), kPollSeconds);
    });
    state.attr("popup").attr("dismiss")();
}

void on_skip_ad(const py::object& state, const py::object&) {
    set_global("skipped_rewarded_ad", global("skipped_rewarded_ad") + py::int_(1));
    state.attr("popup").attr("dismiss")();
}

// Desktop builds show no advertisements: there is nothing to offer.
void open_ad_popup(const py::object&) {
    if (!py::bool_(global("IS_MOBILE"))) return;
    py::object bonus = ad_bonus();
    if (bonus.is_none()) {
        tk::log_warning("The game parameters carry no advertisement bonus; no offer is made.");
        return;
    }
    py::object content = frame_content();
    content.attr("add_widget")(frame_label(localized(kOfferHead) + py::str(bonus) + localized(kOfferTail), 0.6));
    py::object button_bar = frame_button_bar(0.7);
    py::object button_ok = frame_button(localized(kWatch), 0.45);
    py::object button_cancel = frame_button(localized(kNotNow), 0.45);
    py::object popup = frame_popup(localized(kTitle), content, py::make_tuple(0.5, 0.4));
    py::kwargs values;
    values["popup"] = popup;
    py::object state = tk::make_state(values);
    bind_debounced(button_ok, "on_release", tk::bind_partial(py::cpp_function(&on_open_ad, py::name("on_open_ad")), state), 0.5);
    bind_debounced(button_cancel, "on_release", tk::bind_partial(py::cpp_function(&on_skip_ad, py::name("on_skip_ad")), state),
                   0.5);
    keep_closing_button(button_cancel, popup);
    // After as many declined offers as allowed, this one can only be accepted.
    if (global("skipped_rewarded_ad") >= global("MAX_SKIPPED_REWARDED_AD")) {
        button_cancel.attr("disabled") = true;
        set_global("skipped_rewarded_ad", py::int_(0));
    } else {
        button_cancel.attr("disabled") = false;
    }
    button_bar.attr("add_widget")(button_ok);
    button_bar.attr("add_widget")(button_cancel);
    content.attr("add_widget")(button_bar);
    popup.attr("pos_hint") = centred(0.6);
    popup.attr("auto_dismiss") = false;
    popup.attr("open")();
}

}  // namespace

void define_ad_reward_check(py::module_& m) {
    m.def("check_ad_reward", &check_ad_reward, py::arg("dt"),
          "One poll of a rewarded advertisement: once it is off screen, grants its bonus when it was earned.");
}

void define_ad_offer_popup(py::module_& m) {
    m.def("open_ad_popup", &open_ad_popup, py::arg("instance"),
          "Offers a rewarded advertisement for bonus experience (mobile devices only).");
}

}  // namespace quorv::quorvan::popups
