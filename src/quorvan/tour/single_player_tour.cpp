// The single-player tour: thirteen steps over the controls and displays of the single-player
// screen, and the window rectangle around a group of widgets.
#include <algorithm>
#include <vector>

#include "quorvan/handler_guard.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/texts.hpp"
#include "quorvan/tour/tour.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/metrics.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::tour {

namespace {

// Seconds. The table can be left during this wait, so begin_tour checks the screen again before it
// touches anything.
constexpr double kStartDelay = 0.5;

// A target the step measures: a widget of the table by its attribute name, or the calling
// buttons as one group (no name).
struct TourStep {
    // Null selects the get_rect branch of build_steps. A name the table lacks reads as None, and
    // the controller then retries every 0.08 seconds without showing the step.
    const char* widget;
    const char* location;
    Bilingual text;
};

// The array order is the tour order, and the last entry is the one whose Next button reads Done.
// In each text the English comes first, then the Chinese.
const TourStep kSteps[] = {
    {"language_button", "bottom", {"Tap to change language.", "点击切换语言。"}},
    {"new_button", "bottom", {"Tap to start a new game round.", "点击开始新一局游戏。"}},
    {"settings_button", "bottom",
     {"Set nickname, select themes, choose avatar, ...", "设置游戏昵称，选择界面主题，设置玩家头像 。。。"}},
    {"dashboard_button", "bottom",
     {"Shows user information after login: \ngame stats, leaderboard, ...", "显示登录后用户信息：\n游戏数据，排行榜 。。。"}},
    {"login_button", "bottom",
     {"Various ways to register/login, how to play, game terms, delete account.",
      "多种注册登录方式，游戏玩法，游戏条款，删除账号。"}},
    {"game_menu", "bottom",
     {"Game actions: wiew the trick history of the current round, save progress of current round, load saved game "
      "round.",
      "游戏操作：查看出牌记录，保存当前牌局，导入存储的牌局。"}},
    {"called_box", "bottom",
     {"Shows the suit called by the host. The player with the other 7 of the same suit is the host's partner.",
      "显示庄家叫牌花色。有另外一张同花色7的玩家是庄家的队友。"}},
    {"trump_box", "bottom",
     {"Trump suit, if no anti-call, trump is same as called suit. \nIf anti-called, trump is the final anti-called "
      "suit.",
      "主牌花色，如果没有反主，则与叫牌花色相同。\n如果有反主，由最终反主的花色决定。"}},
    {"score_box", "bottom",
     {"Total score of the attack team, only shown after host's partner is revealed.",
      "闲家队伍总计得分，只有在庄家队友明确身份后才显示。"}},
    {"friend_button", "bottom", {"Quick button to open friend panel.", "快捷按钮，打开好友面板。"}},
    {nullptr, "top", {"When conditions allow, tap to call or anti-call.", "条件许可时，点击叫牌或反主。"}},
    {"play_button", "top",
     {"Tap to play the selected card, selection must follow the patterns.\nIf you call or anti-call, becomes Assign "
      "for you to put down 8 cards to bottom.",
      "点击打出你所选的牌，选牌需要遵循组合规则。\n如果你叫牌或反主，变为 压底，点击放下8张底牌。"}},
    {"auto_play_button", "top",
     {"Let the AI automatically select and play cards for you.", "交给AI系统帮你自动选牌和打牌。"}},
};

// Takes the outermost edges over all widgets and applies pad once to the result, not per widget.
// Two 30 by 40 widgets at (10, 20) and (50, 20) with pad 6 span 4 to 86 across and 14 to 66 up,
// giving (4, 14, 82, 52).
py::object group_window_rect(const py::iterable& widgets, double pad) {
    std::vector<double> xs;
    std::vector<double> ys;
    std::vector<double> rights;
    std::vector<double> tops;
    for (py::handle widget : widgets) {
        if (widget.is_none()) continue;
        // Kivy keeps x and y in the parent's coordinates, so widgets under different parents
        // compare only after conversion to the window's.
        py::tuple at = widget.attr("to_window")(widget.attr("x"), widget.attr("y"));
        const double x = at[0].cast<double>();
        const double y = at[1].cast<double>();
        xs.push_back(x);
        ys.push_back(y);
        rights.push_back(x + widget.attr("width").cast<double>());
        tops.push_back(y + widget.attr("height").cast<double>());
    }
    // Guards the dereferences below, which need a non-empty list. The controller takes None as a
    // target that does not exist yet and asks again later.
    if (xs.empty()) return py::none();
    const double min_x = *std::min_element(xs.begin(), xs.end()) - pad;
    const double min_y = *std::min_element(ys.begin(), ys.end()) - pad;
    const double max_x = *std::max_element(rights.begin(), rights.end()) + pad;
    const double max_y = *std::max_element(tops.begin(), tops.end()) + pad;
    return py::make_tuple(min_x, min_y, max_x - min_x, max_y - min_y);
}

// The calling buttons of `table`, read at each call, as one rectangle with the default margin.
py::object calling_buttons_rect(const py::object& table) {
    // Called through the registered Python function, since that is where the default pad lives. A
    // table without calling_buttons yields an empty list and so None.
    return global("group_window_rect")(py::getattr(table, "calling_buttons", py::list()));
}

// Each record holds either get_widget or get_rect, both callable without arguments, besides its
// text and location. The controller looks for get_rect first.
py::list build_steps(const py::object& table, bool chinese) {
    py::object getattr = import_name("builtins", "getattr");
    py::cpp_function group_rect(&calling_buttons_rect, py::name("calling_buttons_rect"));
    py::list steps;
    for (const TourStep& step : kSteps) {
        py::dict record;
        if (step.widget != nullptr) {
            // Only the lookup is stored, not the widget: it runs at each display, so a widget
            // created or replaced after the start is still found.
            record["get_widget"] = toolkit::bind_partial(getattr, table, py::str(step.widget), py::none());
        } else {
            record["get_rect"] = toolkit::bind_partial(group_rect, table);
        }
        // The wording is fixed here for the whole tour; the overlay's set_language changes only
        // the button texts.
        record["text"] = py::str(chinese ? step.text.chn : step.text.eng);
        record["location"] = py::str(step.location);
        steps.append(record);
    }
    return steps;
}

void begin_tour(const py::object& overlay, const py::object& screen, const py::object& language, const py::args&) {
    guarded("Tour start", [&] {
        // A table left meanwhile has no tour.
        if (!screen_attr("game_app").is(screen)) return;
        // Has to come before the steps: show_step renews the text of Next but leaves that of Skip
        // alone.
        overlay.attr("set_language")(language);
        // The constructor hands its next and skip to the overlay, which takes the buttons away
        // from an earlier controller. Those stored methods also keep this one alive after the
        // function returns.
        py::object tour = global("TourController")(overlay);
        py::object table = screen.attr("root");
        // Stays empty when the table has no message label; assigning it then releases labels kept
        // from an earlier tour.
        py::list kept;
        py::object message = py::getattr(table, "message_label", py::none());
        if (!message.is_none()) kept.append(message);
        overlay.attr("kept_visible") = kept;  // the steps never hide what the table says
        const bool chinese = language.equal(py::str("CHN"));
        tour.attr("start")(build_steps(table, chinese));
        global("Window").attr("bind")(py::arg("on_resize") = tour.attr("_on_window_resize"));
    });
}

void start_single_player_tour(const py::object& overlay, const py::object& screen, const py::object& language) {
    py::cpp_function begin(&begin_tour, py::name("begin_tour"));
    // Binds the screen rather than its table, so begin_tour reads whatever root the screen has
    // when the delay is over.
    toolkit::schedule_once(toolkit::bind_partial(begin, overlay, screen, language), kStartDelay);
}

}  // namespace

void define_single_player_tour(py::module_& m) {
    m.def("start_single_player_tour", &start_single_player_tour, py::kw_only(), py::arg("overlay"),
          py::arg("screen"), py::arg("language") = "ENG",
          "Starts the single-player tour on the overlay half a second from now.");
    // The default pad is computed once, at registration, and not at each call.
    m.def("group_window_rect", &group_window_rect, py::arg("widgets"), py::arg("pad") = toolkit::dp(6),
          "The window rectangle (x, y, w, h) around the widgets that are not None, grown by pad on every "
          "side; None when there are none.");
}

}  // namespace quorv::quorvan::tour
