// The help popup: the guided tour, the rules page and the demonstration videos.
#include <string>

#include "quorvan/handler_guard.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popup_frame.hpp"
#include "quorvan/popups/popups.hpp"
#include "quorvan/texts.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/metrics.hpp"
#include "toolkit/records.hpp"
#include "toolkit/resting_bar_scroll_view.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::popups {

namespace {

namespace tk = quorv::toolkit;

// One language's fixed words. kEnglish and kChinese fill it by position, so a field added or moved
// here must be added or moved in both, or a caption lands on the wrong button.
struct HelpTexts {
    const char* title;
    const char* tour;
    const char* rules;
    const char* header;
    const char* more;
    const char* close;
};
constexpr HelpTexts kEnglish{"Help", "Onboarding Tour", "Game Rules", "Watch Demo Videos (will open browser)",
                             "More videos", "Close"};
constexpr HelpTexts kChinese{"帮助 / Help", "新手引导", "游戏规则", "观看演示视频（会打开浏览器）", "更多视频", "关闭"};

// One demonstration card. Both languages' words sit together here, and build_help_popup picks one
// of them for each card.
struct Demo {
    Bilingual title;
    Bilingual subtitle;
    // The field looked up in the language's video section: "demo_1" gives the first card its
    // address. It has to match the server's record, not the title shown.
    const char* key;
};
// The cards appear in this order. A new entry needs no other change here, since the builder loops
// over the array.
constexpr Demo kDemos[] = {
    {{"Demo 1: Regular Gameplay Walkthrough", "演示 1：常规游戏流程"}, {"Learn the basics.", "了解基础玩法。"}, "demo_1"},
    {{"Demo 2: Calling & Anti-calling", "演示 2：叫牌与反主"},
     {"How calling and anti-calling work.", "叫牌与反主规则讲解。"}, "demo_2"},
    {{"Demo 3: Tractors & Combos (Flush)", "演示 3：拖拉机与甩牌"},
     {"Pairs, tractors, and flush patterns.", "对子、拖拉机与甩牌。"}, "demo_3"},
    {{"Demo 4: Find a partner or 1v3 Strategy", "演示 4：找队友与一打三策略"},
     {"What to do when you have both calling cards.", "叫牌后又拿到同样花色的7（扒锅）时的策略。"}, "demo_4"},
};

// English is the fallback: a missing, None or non-string "language" gives false. The type is
// checked before upper() is called, because other types have no such method. Case does not matter:
// "chn" becomes "CHN" and gives Chinese, while "eng" becomes "ENG" and gives English.
bool help_in_chinese() {
    if (!has_global("language")) return false;
    py::object language = global("language");
    return py::isinstance<py::str>(language) && language.attr("upper")().equal(py::str("CHN"));
}

// The video section of the tuning record for the language; a record the server sent without
// it gives no addresses, and the cards and the button then only close the popup.
py::dict video_section(bool chinese) {
    // Each level passes through as_record before a field is read from it, and an absent field
    // reads as None. The lookups can therefore be chained without a check between them.
    py::dict videos = tk::as_record(tk::record_field(tk::as_record(global("game_params")), "video", py::none()));
    return tk::as_record(tk::record_field(videos, chinese ? "chn" : "eng", py::none()));
}

// The root, the cards and the button row share this spacing. With SPACING_SIZE 10 and a scale of
// 1.5 it is dp(15). Both values are read at each call, so a popup built after a change of scale
// follows it.
double unit() { return tk::dp(global("SPACING_SIZE").cast<double>() * screen_attr("scale").cast<double>()); }

// The width is a share of the button row, and the height fills the row. The text is 1.2 times the
// screen's font size, as in the popup's title and the header.
py::object help_button(const char* text, double width) {
    py::object button = global("RoundedButtonImg")(py::arg("text") = text, py::arg("size_hint") = py::make_tuple(width, 1),
                                                   py::arg("font_size") = screen_attr("font_size") * py::float_(1.2));
    button.attr("set_bg_color")(global("button_color"));
    button.attr("set_text_color")(global("bn_text_color"));
    return button;
}

// The address is bound first; the trailing args take the elapsed time the clock passes, which is
// not needed. The guard is here as well as in the press handlers, because this runs from the clock
// after they have returned.
void open_page(const py::object& url, const py::args&) {
    guarded("help popup", [&] { global("open_urls")(url); });
}

// Closes the popup, then opens the page a moment later.
void close_and_open(const py::object& state, const py::object& url) {
    // Closing comes before the address is looked at, so a press on a button without an address
    // still closes the popup.
    state.attr("popup").attr("dismiss")();
    if (url.is_none()) return;
    // The 0.1 second wait lets the press handler return and the closing begin before the browser
    // is asked for.
    tk::schedule_once(tk::bind_partial(py::cpp_function(&open_page, py::name("open_page")), url), 0.1);
}

// how_url is a string from the start, so this press goes on to the page in either language,
// whatever the server sent.
void on_how(const py::object& state, const py::args&) {
    guarded("_on_how", [&] { close_and_open(state, state.attr("how_url")); });
}

void on_more(const py::object& state, const py::args&) {
    guarded("_on_more", [&] { close_and_open(state, state.attr("more_videos_url")); });
}

// The overlay and the screen are read from the app at the press, not when the popup was built, so
// one created in between is found. If either is absent or None, the press only closes the popup.
void on_tour_press(const py::object& state, const py::args&) {
    guarded("_on_tour_press", [&] {
        state.attr("popup").attr("dismiss")();
        py::object app = state.attr("running_app");
        py::object overlay = py::getattr(app, "tour_overlay", py::none());
        py::object screen = py::getattr(app, "single_player_screen", py::none());
        if (overlay.is_none() || screen.is_none()) return;
        global("start_single_player_tour")(py::arg("overlay") = overlay, py::arg("screen") = screen,
                                           py::arg("language") = global("language"));
    });
}

// The popup in the language in force.
py::object build_help_popup() {
    // Builds the whole popup but does not open it; that is left to open_help_popup. The language
    // is decided once, below, so captions, cards and the rules address agree even if the setting
    // changes while the popup is shown.
    py::object running_app = global("App").attr("get_running_app")();
    const bool chinese = help_in_chinese();
    py::object table = table_widget();
    // Clears the table's round line. The popup can also be built while no table exists, so a None
    // table is passed over.
    if (!table.is_none()) show_round_line(table.attr("message_label"), py::str(""));
    const HelpTexts& txt = chinese ? kChinese : kEnglish;
    py::dict section = video_section(chinese);
    // The rules address comes from the site's base and the language, not from the tuning record,
    // so a missing video section does not affect it.
    const std::string how = py::str(global("SITE_BASE_URL")).cast<std::string>() +
                            (chinese ? "/how?lang=zh-hans" : "/how?lang=en");

    const double spacing = unit();
    py::object root = global("BoxLayout")(py::arg("orientation") = "vertical", py::arg("spacing") = spacing,
                                          py::arg("padding") = spacing, py::arg("size_hint") = py::make_tuple(1, 1));
    // The popup is made before its contents are filled in, because each card below is handed it as
    // parent_popup. The root is already its content, and widgets added to the root later still
    // belong to it.
    py::object popup = global("Popup")(py::arg("title") = txt.title, py::arg("title_color") = global("window_text_color"),
                                       py::arg("title_font") = global("font_bold"),
                                       py::arg("title_size") = screen_attr("font_size") * py::float_(1.2),
                                       py::arg("title_align") = "center", py::arg("size_hint") = py::make_tuple(0.7, 0.9),
                                       py::arg("auto_dismiss") = true, py::arg("content") = root);
    py::kwargs scroll_settings;
    scroll_settings["do_scroll_x"] = false;
    scroll_settings["bar_width"] = tk::dp(3);
    // This 0.85 and the button row's 0.15 fill the root's height.
    scroll_settings["size_hint"] = py::make_tuple(1, 0.85);
    py::object scroll = tk::resting_bar_scroll_view(scroll_settings);
    py::object scroll_content = global("BoxLayout")(py::arg("orientation") = "vertical", py::arg("spacing") = tk::dp(2),
                                                    py::arg("size_hint") = py::make_tuple(1, 1));
    scroll_content.attr("bind")(py::arg("minimum_height") = scroll_content.attr("setter")("height"));
    scroll.attr("add_widget")(scroll_content);

    py::object header = global("RoundedLabel")(py::arg("text") = txt.header, py::arg("size_hint") = py::make_tuple(1, 0.1),
                                               py::arg("font_size") = screen_attr("font_size") * py::float_(1.2),
                                               py::arg("halign") = "left", py::arg("color") = global("bn_text_color"));
    // A label aligns its text within text_size, so "left" only shows once text_size follows the
    // label's own width.
    header.attr("bind")(py::arg("size") = header.attr("setter")("text_size"));
    py::object cards_box = global("GridLayout")(py::arg("cols") = 1, py::arg("spacing") = spacing,
                                                py::arg("padding") = spacing, py::arg("size_hint") = py::make_tuple(1, 0.9));
    cards_box.attr("bind")(py::arg("minimum_height") = cards_box.attr("setter")("height"));
    // A card whose key is missing from the section is still added, with None for its address, so
    // the list has the same length for every server record.
    for (const Demo& demo : kDemos) {
        cards_box.attr("add_widget")(global("VideoCard")(
            py::arg("title") = chinese ? demo.title.chn : demo.title.eng,
            py::arg("subtitle") = chinese ? demo.subtitle.chn : demo.subtitle.eng,
            py::arg("url") = tk::record_field(section, demo.key, py::none()), py::arg("parent_popup") = popup,
            py::arg("thumb_source") = py::none()));
    }
    // The header goes in first because a vertical box places its children from the top down.
    scroll_content.attr("add_widget")(header);
    scroll_content.attr("add_widget")(cards_box);
    root.attr("add_widget")(scroll);

    py::object bottom_row = global("BoxLayout")(py::arg("orientation") = "horizontal",
                                                py::arg("size_hint") = py::make_tuple(1, 0.15),
                                                py::arg("spacing") = spacing, py::arg("padding") = spacing);
    // The four widths, 0.3, 0.25, 0.25 and 0.2, add up to 1. Widening one button means narrowing
    // another.
    py::object tour_btn = help_button(txt.tour, 0.3);
    py::object how_btn = help_button(txt.rules, 0.25);
    py::object more_btn = help_button(txt.more, 0.25);
    py::object close_btn = help_button(txt.close, 0.2);
    for (const py::object& button : {tour_btn, how_btn, more_btn, close_btn}) bottom_row.attr("add_widget")(button);
    root.attr("add_widget")(bottom_row);

    // The press handlers get everything through this one state, bound as their first argument. The
    // names set here are the ones they read, so both sides must change together.
    py::kwargs values;
    values["running_app"] = running_app;
    values["popup"] = popup;
    values["how_url"] = py::str(how);
    values["more_videos_url"] = tk::record_field(section, "more", py::none());
    py::object state = tk::make_state(values);
    bind_debounced(tour_btn, "on_release", tk::bind_partial(py::cpp_function(&on_tour_press, py::name("_on_tour_press")), state), 2);
    bind_debounced(how_btn, "on_release", tk::bind_partial(py::cpp_function(&on_how, py::name("_on_how")), state), 2);
    bind_debounced(more_btn, "on_release", tk::bind_partial(py::cpp_function(&on_more, py::name("_on_more")), state), 2);
    // Unlike the three debounced buttons, this one gets a plain binding and is kept among the
    // popup's closing buttons, where enabled_closing_button finds it.
    close_on_release(close_btn, popup);
    // The ten seconds run from the building, so the time before the popup appears counts towards
    // them.
    close_after(popup, 10);
    return popup;
}

py::object open_help_popup(const py::object&) {
    static auto* build = new py::object(py::cpp_function(&build_help_popup, py::name("build_help_popup")));
    py::object popup = build_help_popup();
    open_once_built(popup, py::none(), *build);
    return popup;
}

}  // namespace

void define_help_popup(py::module_& m) {
    m.def("open_help_popup", &open_help_popup, py::arg("instance"),
          "Opens the help popup (tour, rules, demonstration videos); it closes itself after 10 seconds.");
}

}  // namespace quorv::quorvan::popups
