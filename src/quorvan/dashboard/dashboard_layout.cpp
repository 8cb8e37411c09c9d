// The dashboard popup of one opening: greeting, avatar and language, the statistics and
// friends tabs, the button row, and the binding of every button to its action.
#include "quorvan/dashboard/dashboard.hpp"
#include "quorvan/dashboard/dashboard_support.hpp"
#include "quorvan/dashboard/dashboard_texts.hpp"
#include "quorvan/handler_guard.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popup_frame.hpp"
#include "quorvan/screens/table_build.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/metrics.hpp"

namespace quorv::quorvan::dashboard {

namespace {

namespace frame = quorv::quorvan::popups;

// Debounce interval of the avatar upload and of the friends tab's buttons; the shorter one below
// serves account deletion, password and feedback.
constexpr double kPanelInterval = 5.0;
constexpr double kFormInterval = 2.0;

// Goes by the state's language, which build_dashboard sets once per build, so the texts of one
// popup agree with each other.
py::str opening_text(const py::object& state, const Bilingual& text) { return in_language(text, state.attr("language")); }

// Spacing and padding are passed on as given, so callers scale them with spacing() beforehand; 0
// leaves no gap.
py::object box(const char* orientation, py::tuple size_hint, double box_spacing, double padding) {
    return global("BoxLayout")(py::arg("orientation") = orientation, py::arg("size_hint") = std::move(size_hint),
                               py::arg("spacing") = box_spacing, py::arg("padding") = padding);
}

// Kivy fills a grid row by row, so with two columns the first widget added stands on the left and
// the second on the right.
py::object grid(int cols, py::tuple size_hint, double grid_spacing, double padding) {
    return global("GridLayout")(py::arg("cols") = cols, py::arg("size_hint") = std::move(size_hint),
                                py::arg("spacing") = grid_spacing, py::arg("padding") = padding);
}

// A RoundedButtonImg of the dashboard, in the button colours.
py::object dashboard_button(const py::str& label, py::tuple size_hint) {
    // The colours and font size are read at the call, which suits widgets made with the popup. The
    // friends tab, made later, uses the values of opening_look instead.
    py::object button = global("RoundedButtonImg")(py::arg("text") = label, py::arg("size_hint") = std::move(size_hint),
                                                   py::arg("font_size") = font_size());
    button.attr("set_bg_color")(global("button_color"));
    button.attr("set_text_color")(global("bn_text_color"));
    return button;
}

// The text may hold several lines, as joined makes them, so one label carries a whole column of
// statistics.
py::object stats_label(const py::str& lines, py::tuple size_hint, const char* halign) {
    return global("RoundedLabel")(py::arg("text") = lines, py::arg("font_size") = font_size(),
                                  py::arg("size_hint") = std::move(size_hint), py::arg("halign") = halign,
                                  py::arg("color") = global("bn_text_color"));
}

// Puts a line break between the lines and none after the last: level, title and won become
// "level\ntitle\nwon".
py::str joined(std::initializer_list<py::str> lines) {
    py::list all;
    for (const py::str& line : lines) all.append(line);
    return py::str("\n").attr("join")(all);
}

// The statistics of player_records; the title is clamped to the list of titles.
py::object stats_box(const py::object& state) {
    py::object records = global("player_records");
    // Turns each record into text before it is put into its row, so numbers and strings are
    // handled alike.
    auto value = [&records](const char* key) { return py::str(records[key]); };
    const bool mobile = py::bool_(global("IS_MOBILE"));
    const Bilingual& level_row = mobile ? text::kLevelTwoLines : text::kLevelOneLine;
    const py::str level = opening_text(state, level_row).format(value("current_level"), value("current_exp"));
    const py::str title = opening_text(state, text::kTitleLine)
                              .format(global("player_level_titles")[py::int_(screens::shown_title_level())]);
    const py::str won = opening_text(state, text::kWonLine).format(value("total_winning_rounds"));
    const py::str lost = opening_text(state, text::kLostLine).format(value("total_losing_rounds"));
    const py::str best = opening_text(state, text::kBestLine).format(value("best_winning_score"));
    const py::str worst = opening_text(state, text::kWorstLine).format(value("worst_losing_score"));

    // On mobile the six rows are split over two columns of three, level, title and won on the left
    // and best, lost and worst on the right. Elsewhere one centred column holds them, with lost
    // before best.
    py::object stats = grid(mobile ? 2 : 1, share(1, 1), spacing(), spacing());
    stats.attr("pos_hint") = frame::centred();
    if (mobile) {
        stats.attr("add_widget")(stats_label(joined({level, title, won}), share(0.5, 0.9), "left"));
        stats.attr("add_widget")(stats_label(joined({best, lost, worst}), share(0.5, 0.9), "left"));
    } else {
        stats.attr("add_widget")(stats_label(joined({level, title, won, lost, best, worst}), share(0.9, 0.9), "center"));
    }
    return stats;
}

// The sizes and colours of the rest of the popup, taken at its opening for a tab made later:
// the font size, the spacing, the text colour and the button colour.
py::tuple opening_look() {
    // friends_box reads this tuple by position (0 font size, 1 spacing, 2 text colour, 3 button
    // colour), so a change of order has to be made in both places.
    return py::make_tuple(font_size(), spacing(), global("bn_text_color"), global("button_color"));
}

// Takes its sizes and colours from look and not from the globals, so a tab first shown after a
// change of theme still matches the popup around it.
py::object friends_box(const py::object& state, const py::tuple& look, const py::object& open_leaderboard_panel) {
    const py::object size = look[0];
    const double gap = look[1].cast<double>();
    const py::object text_colour = look[2];
    const py::object button_colour = look[3];
    py::object friends = grid(2, share(1, 1), gap, gap);
    friends.attr("pos_hint") = frame::centred();
    friends.attr("add_widget")(global("RoundedLabel")(py::arg("text") = opening_text(state, text::kFriendsFeatures),
                                                      py::arg("font_size") = size,
                                                      py::arg("size_hint") = share(0.6, 1), py::arg("halign") = "left",
                                                      py::arg("color") = text_colour));
    py::object buttons = box("vertical", share(0.4, 1), gap, 0);
    // The keywords are passed along with the action's binding, which lets two buttons share one
    // action and differ in their arguments alone.
    auto add_button = [&](const Bilingual& label, const py::object& action, const py::kwargs& keywords) {
        py::object button = global("RoundedButtonImg")(py::arg("text") = opening_text(state, label),
                                                       py::arg("size_hint") = share(1, 0.3),
                                                       py::arg("font_size") = size, py::arg("color") = text_colour);
        button.attr("set_bg_color")(button_colour);
        frame::bind_debounced(button, "on_release", action, kPanelInterval, keywords);
        buttons.attr("add_widget")(button);
    };
    // Marks the second leaderboard button; the first binds the same action without this keyword.
    py::kwargs around_me;
    around_me["is_around_me"] = true;
    py::kwargs close_first;
    // Read when the tab is made, so dashboard_popup must already be in the state; build_dashboard
    // stores it before it adds the tabs.
    close_first["popup"] = state.attr("dashboard_popup");
    add_button(text::kLeaderboard, open_leaderboard_panel, {});
    add_button(text::kAroundMe, open_leaderboard_panel, around_me);
    add_button(text::kFriendsPanel, global("initialize_friend_panel"), close_first);
    friends.attr("add_widget")(buttons);
    return friends;
}

// Greeting, then the avatar with its upload button beside the language line and the delete button.
void add_head(const py::object& state, const py::object& content) {
    // Markup is off so that square brackets in a nickname are shown as typed and not read as
    // Kivy's text tags.
    py::object welcome = global("Label")(py::arg("text") = opening_text(state, text::kGreeting).format(state.attr("nick_name")),
                                         py::arg("font_size") = font_size(), py::arg("size_hint") = share(1, 0.07),
                                         py::arg("halign") = "left", py::arg("color") = global("window_text_color"),
                                         py::arg("markup") = false);
    wrap_to_size(welcome);
    welcome.attr("pos_hint") = frame::centred();
    content.attr("add_widget")(welcome);

    // Two columns share the width, 0.35 for the avatar and 0.65 for the language line and delete
    // button.
    py::object info = grid(2, share(1, 0.4), spacing(0.5), 0);
    py::object avatar_box = box("vertical", share(0.35, 1), spacing(0.5), 0);
    py::object avatar = global("RobustImage")(py::arg("size_hint") = share(1, 0.75), py::arg("fit_mode") = "contain",
                                              py::arg("fallback_source") = global("avatar_files_default")[py::int_(0)],
                                              py::arg("anim_delay") = 2);
    // Set before the source, because giving the image a source starts its loading and the cache
    // setting has to be in force by then.
    avatar.attr("nocache") = true;
    avatar.attr("source") = global("params")["avatar_files"][py::int_(0)];
    // on_avatar_chosen finds the image under this name to show a newly chosen file; a second build
    // replaces it with the new popup's image.
    state.attr("avatar_img") = avatar;
    avatar_box.attr("add_widget")(avatar);
    py::object upload = dashboard_button(opening_text(state, text::kUploadAvatar), share(1, 0.25));
    frame::bind_debounced(upload, "on_release", upload_avatar_action(state), kPanelInterval);
    avatar_box.attr("add_widget")(upload);
    info.attr("add_widget")(avatar_box);

    // The heights inside add up to the whole box: 0.25 for the language line, 0.5 for an empty
    // widget and 0.25 for the delete button.
    py::object label_box = box("vertical", share(0.65, 1), spacing(), 0);
    label_box.attr("pos_hint") = frame::centred();
    py::object language_line = global("RoundedLabel")(py::arg("text") = opening_text(state, text::kLanguageLine),
                                                      py::arg("font_size") = font_size(), py::arg("halign") = "left",
                                                      py::arg("size_hint") = share(1, 0.25),
                                                      py::arg("color") = global("bn_text_color"));
    wrap_to_size(language_line);
    language_line.attr("set_bg_color")(global("button_color"));
    label_box.attr("add_widget")(language_line);
    info.attr("add_widget")(label_box);
    content.attr("add_widget")(info);

    // With no vertical size hint, Kivy uses the given height, so the divider keeps its thickness
    // whatever the popup's height; a scale of 1.5 gives dp(3).
    content.attr("add_widget")(global("CustomDivider")(py::arg("size_hint_y") = py::none(),
                                                       py::arg("height") = toolkit::dp(2 * screen_attr("scale").cast<double>())));

    // The platform changes the label alone; both texts lead to the same deletion form.
    const Bilingual& delete_text = py::bool_(global("IS_IOS")) ? text::kDeleteOnIos : text::kDelete;
    py::object delete_button = dashboard_button(opening_text(state, delete_text), share(0.5, 0.25));
    delete_button.attr("pos_hint") = screens::hints({{"right", 1.0}});
    frame::bind_debounced(delete_button, "on_release", delete_account_action(state), kFormInterval);
    // The empty widget pushes the delete button to the bottom, away from the language line, so it
    // has to be added before the button.
    label_box.attr("add_widget")(global("Widget")(py::arg("size_hint") = share(1, 0.5)));
    label_box.attr("add_widget")(delete_button);
}

// The position of the friends tab in the names add_tabs lists, counted from 0; reordering the tabs
// means changing this too.
constexpr int kFriendsTab = 1;

// The friends tab is made the first time it is shown, in the opening's language and look: until
// then its text and buttons cost the opening's frame nothing.
void fill_friends_tab(const py::object& state, const py::tuple& look, const py::object& tabs, const py::object& index,
                      const py::args&) {
    guarded("The dashboard's friends tab", [&] {
        // Leaves other tabs and an already filled one alone. The first switch to tab 1 finds None
        // and builds the content; a later switch finds it there and returns, so buttons are not
        // made twice.
        if (!index.equal(py::int_(kFriendsTab)) || !tabs.attr("tab_contents")[index].is_none()) return;
        tabs.attr("set_tab_content")(index, friends_box(state, look, leaderboard_action(state)));
    });
}

// Fills the statistics at once and leaves the friends tab empty until on_tab_switch asks for it.
void add_tabs(const py::object& state, const py::object& content) {
    py::list tabs;
    tabs.append(opening_text(state, text::kStatsTab));
    tabs.append(opening_text(state, text::kFriendsTab));
    py::object custom_tabs = global("CustomTabbedPanel")(
        py::arg("tab_names") = tabs, py::arg("font_size") = font_size(),
        py::arg("tab_height") = font_size() * py::float_(1.5), py::arg("size_hint") = share(1, 0.5),
        py::arg("btn_bg_color") = global("button_color"), py::arg("btn_text_color") = global("bn_text_color"));
    py::object colour = global("button_color");
    py::list content_colour;
    // Copies red, green and blue and puts in an opacity of its own: a button colour of (0.2, 0.5,
    // 0.8, 1) gives (0.2, 0.5, 0.8, 0.4), so the popup's background shows through.
    for (int i = 0; i < 3; ++i) content_colour.append(colour[py::int_(i)]);
    content_colour.append(0.4);
    custom_tabs.attr("set_content_background_color")(content_colour);
    custom_tabs.attr("set_tab_content")(0, stats_box(state));
    // One callable serves all openings. It is allocated and never deleted, so no Python reference
    // is released during static destruction, when the interpreter may be gone.
    static auto* fill = new py::object(py::cpp_function(&fill_friends_tab, py::name("fill_friends_tab")));
    // opening_look() is evaluated here, at the build, and bound with the state; the event then
    // supplies the panel and the index, and further arguments are ignored.
    custom_tabs.attr("bind")(py::arg("on_tab_switch") = toolkit::bind_partial(*fill, state, opening_look()));
    content.attr("add_widget")(custom_tabs);
}

// Needs LOGGED_IN_METHOD, which take_profile sets before the build: "pass" for an account with a
// usable password, "oauth" for one without.
void add_button_row(const py::object& state, const py::object& content) {
    py::object feedback_action = send_feedback_action(state);
    py::object password_action = change_password_action(state);
    py::object bar = box("horizontal", share(0.8, 0.1), spacing(), 0);
    bar.attr("pos_hint") = frame::centred();
    // Read once, so the button's label and the login_method passed to its action cannot disagree.
    const py::object method = global("LOGGED_IN_METHOD");
    const bool oauth = method.equal(py::str("oauth"));
    py::object change_pass = dashboard_button(opening_text(state, oauth ? text::kSetPassword : text::kChangePassword),
                                              share(0.5, 1));
    py::object feedback = dashboard_button(opening_text(state, text::kFeedback), share(0.3, 1));
    py::object close = dashboard_button(opening_text(state, text::kClose), share(0.2, 1));
    py::kwargs password_keywords;
    password_keywords["language"] = state.attr("language");
    password_keywords["login_method"] = method;
    py::kwargs feedback_keywords;
    feedback_keywords["language"] = state.attr("language");
    feedback_keywords["my_nickname"] = state.attr("nick_name");
    for (const py::object& button : {change_pass, feedback, close}) button.attr("pos_hint") = frame::centred();
    frame::bind_debounced(change_pass, "on_release", password_action, kFormInterval, password_keywords);
    frame::bind_debounced(feedback, "on_release", feedback_action, kFormInterval, feedback_keywords);
    // Takes the popup from the state, so this row can be added only after build_dashboard has
    // stored it.
    frame::close_on_release(close, state.attr("dashboard_popup"));
    // The order of adding is the order on screen, left to right: feedback 0.3, password 0.5, close
    // 0.2 of the bar's width.
    bar.attr("add_widget")(feedback);
    bar.attr("add_widget")(change_pass);
    bar.attr("add_widget")(close);
    content.attr("add_widget")(bar);
}

}  // namespace

namespace {

// Built in the language in force: the profile read on its way (its language taken) or a switch
// before it showed (then it is built again) may have changed the one of the press.
py::object build_dashboard(const py::object& state) {
    state.attr("language") = global("language");
    py::object content = frame::frame_content();
    state.attr("title") = opening_text(state, text::kPopupTitle);
    py::object popup = frame::frame_popup(state.attr("title"), content, frame::size_by_device(0.6, 1.0, 0.9));
    // Stored before the parts are added, since the close button and the friends tab take the popup
    // from the state. The content is already inside the popup and is filled afterwards.
    state.attr("dashboard_popup") = popup;
    add_head(state, content);
    add_tabs(state, content);
    add_button_row(state, content);
    return popup;
}

}  // namespace

// The first popup is built right here; the bound build function is passed along for building it
// again. Each build writes its language, popup and avatar image into the same state, so actions
// that look them up at a press reach the newest widgets.
void build_and_open_dashboard(const py::object& state) {
    // Kept for the life of the process, like the tab filler in add_tabs; the state is bound to it
    // anew for each opening.
    static auto* build = new py::object(py::cpp_function(&build_dashboard, py::name("build_dashboard")));
    frame::open_once_built(build_dashboard(state), line_clearer(), toolkit::bind_partial(*build, state));
}

}  // namespace quorv::quorvan::dashboard
