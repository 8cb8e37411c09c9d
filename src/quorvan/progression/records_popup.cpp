// The records popup: the round's result over the level, title and round counters, shown in
// the table widget's own value widgets, which the popup borrows while it is open.
#include <string>

#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popup_frame.hpp"
#include "quorvan/progression/progression.hpp"
#include "quorvan/texts.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/metrics.hpp"
#include "toolkit/openings.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::progression {

namespace {

namespace pf = quorv::quorvan::popups;

constexpr Bilingual kWonTitle{"Congratulations!", "恭喜!"};
constexpr Bilingual kLostTitle{"Oh no!", "很遗憾!"};
constexpr Bilingual kWonLine{"You won this round!", "你赢得本局！"};
constexpr Bilingual kLostLine{"You lost this round.", "你输掉了本局。"};
constexpr Bilingual kLevel{"Level: ", "等级: "};
constexpr Bilingual kTitle{"Title: ", "称号: "};
constexpr Bilingual kWon{"Total Won Rounds: ", "总赢牌轮数: "};
constexpr Bilingual kLost{"Total Lost Rounds: ", "总输牌轮数: "};
constexpr Bilingual kBest{"Best Winning Score: ", "最佳赢牌分数: "};
constexpr Bilingual kWorst{"Worst Losing Score: ", "最差输牌分数: "};
constexpr Bilingual kClose{"Close", "关闭"};

struct CounterRow {
    const Bilingual* caption;
    const char* value_label;
    const char* entry;
};
constexpr CounterRow kCounterRows[] = {
    {&kWon, "win_value_label", "total_winning_rounds"},
    {&kLost, "lose_value_label", "total_losing_rounds"},
    {&kBest, "best_value_label", "best_winning_score"},
    {&kWorst, "worst_value_label", "worst_losing_score"},
};

py::object font_size() { return screen_attr("font_size"); }

py::dict hint(const char* x_key, double x, const char* y_key, double y) {
    py::dict out;
    out[x_key] = x;
    out[y_key] = y;
    return out;
}

py::tuple share(double width, double height) { return py::make_tuple(width, height); }

py::object records_entry(const char* key) { return global("player_records")[key]; }

// The label takes its side padding off its text box twice (once as the text's room, once as the
// text's padding): a counter's caption keeps a small one, so that in a narrow popup (a phone held
// upright) its words still fit at the popup's font size instead of shrinking to a few pixels.
py::tuple counter_caption_padding() { return py::make_tuple(toolkit::dp(4), toolkit::dp(10)); }

py::object caption_label(const Bilingual& text, const py::object& language, double width, const py::tuple& padding) {
    py::kwargs options;
    options["text"] = in_language(text, language);
    options["font_size"] = font_size();
    options["size_hint"] = share(width, 1);
    options["color"] = global("bn_text_color");
    options["padding"] = padding;
    py::object label = global("RoundedLabel")(**options);
    label.attr("set_bg_color")(global("button_color"));
    return label;
}

// One of the table widget's value labels, in the popup's colours.
py::object value_label(const py::object& root, const char* name, const py::object& text, double width) {
    py::object label = root.attr(name);
    label.attr("text") = text;
    label.attr("set_bg_color")(global("button_color"));
    label.attr("set_text_color")(global("bn_text_color"));
    label.attr("size_hint") = share(width, 1);
    label.attr("font_size") = font_size();
    return label;
}

py::object grid(int cols, int rows, double height, double spacing, double padding, double y) {
    return global("GridLayout")(py::arg("cols") = cols, py::arg("rows") = rows, py::arg("size_hint") = share(1, height),
                                py::arg("spacing") = spacing, py::arg("padding") = padding,
                                py::arg("pos_hint") = hint("center_x", 0.5, "y", y));
}

py::object title_name(const py::object& title_level) {
    return global("player_level_titles")[py::int_(shown_title_index(title_level))];
}

py::object level_bar(const py::object& root, const py::object& language) {
    const double spacing = pf::frame_spacing();
    py::object bar = grid(4, 1, 0.16, spacing, spacing, 0.735);
    bar.attr("add_widget")(caption_label(kLevel, language, 0.2, py::make_tuple(0, 0)));
    py::object star = root.attr("level_star");
    star.attr("size_hint") = share(0.1, 1);
    star.attr("pos_hint") = pf::centred();
    bar.attr("add_widget")(star);
    py::object level = records_entry("current_level");
    bar.attr("add_widget")(value_label(root, "level_value_label", py::str(level), 0.2));
    py::object progress = root.attr("exp_progress_bar");
    progress.attr("max") = global("calculate_next_level_exp")(level);
    progress.attr("value") = records_entry("current_exp");
    progress.attr("size_hint") = share(0.5, 1);
    progress.attr("set_bar_color")(global("button_color"));
    progress.attr("set_text_color")(global("bn_text_color"));
    bar.attr("add_widget")(progress);
    return bar;
}

py::object title_bar(const py::object& root, const py::object& language) {
    const double spacing = pf::frame_spacing();
    py::object bar = grid(3, 1, 0.16, spacing, spacing, 0.6);
    py::object caption = caption_label(kTitle, language, 0.2, py::make_tuple(0, 0));
    caption.attr("pos_hint") = hint("left", 0, "center_y", 0.5);
    bar.attr("add_widget")(caption);
    py::object belt = root.attr("title_belt");
    belt.attr("size_hint") = share(0.2, 1);
    belt.attr("pos_hint") = pf::centred();
    bar.attr("add_widget")(belt);
    bar.attr("add_widget")(value_label(root, "title_value_label", title_name(records_entry("current_title_level")), 0.7));
    return bar;
}

py::object records_box(const py::object& root, const py::object& language) {
    py::object box = grid(2, 5, 0.5, toolkit::dp(0.5 * global("SPACING_SIZE").cast<double>() *
                                                  screen_attr("scale").cast<double>()),
                          toolkit::dp(0), 0.1);
    for (const CounterRow& row : kCounterRows) {
        py::object caption = caption_label(*row.caption, language, 0.6, counter_caption_padding());
        caption.attr("pos_hint") = hint("left", 0, "center_y", 0.5);
        box.attr("add_widget")(caption);
        box.attr("add_widget")(value_label(root, row.value_label, py::str(records_entry(row.entry)), 0.4));
    }
    return box;
}

void clear_popup_content(const py::object&, const py::object& popup, const py::object& content);

// The popup's opening (popup_frame.hpp) while it is on its way to the window.
constexpr const char* kOpening = "_records_opening";

// A second popup would find the value widgets still in the first one's grids: the first one
// closes first, or, still on its way, is given up, which gives them back.
void close_open_records_popup() {
    py::object earlier = global("records_popup");
    if (earlier.is_none()) return;
    py::object opening = py::getattr(earlier, kOpening, py::none());
    if (!opening.is_none() && toolkit::opening_wanted(opening)) {
        toolkit::cancel_opening(opening);
    } else if (earlier.attr("_is_open").cast<bool>()) {
        earlier.attr("dismiss")(py::arg("animation") = false);
    }
}

// Once shown, the popup closes itself 5 s later; given up on its way (the back key, a next
// popup), it never opened, so no closing takes its content apart: that is done here.
void once_shown_or_given_up(const py::object& popup, const py::object& content, const py::args&) {
    if (popup.attr("_is_open").cast<bool>()) {
        pf::close_after(popup, 5);
    } else {
        clear_popup_content(popup, popup, content);
    }
}

void open_records_popup(bool is_in_winning_team, const py::object& language) {
    close_open_records_popup();
    py::object root = table_widget();
    py::object content = global("FloatLayout")(py::arg("size_hint") = share(1, 1));
    py::object congrats = global("RoundedLabel")(
        py::arg("text") = in_language(is_in_winning_team ? kWonLine : kLostLine, language),
        py::arg("font_size") = font_size(), py::arg("size_hint") = share(1, 0.11),
        py::arg("color") = global("bn_text_color"));
    congrats.attr("pos_hint") = hint("center_x", 0.5, "top", 1);
    content.attr("add_widget")(congrats);
    py::object levels = level_bar(root, language);
    content.attr("add_widget")(levels);
    py::object titles = title_bar(root, language);
    content.attr("add_widget")(titles);
    py::object counters = records_box(root, language);
    content.attr("add_widget")(counters);

    py::object close_btn = global("RoundedButtonImg")(py::arg("text") = in_language(kClose, language),
                                                      py::arg("size_hint") = share(0.5, 0.1),
                                                      py::arg("font_size") = font_size(),
                                                      py::arg("color") = global("bn_text_color"));
    close_btn.attr("set_bg_color")(global("button_color"));
    close_btn.attr("pos_hint") = hint("center_x", 0.5, "y", 0);
    content.attr("add_widget")(close_btn);

    py::object popup = pf::frame_popup(in_language(is_in_winning_team ? kWonTitle : kLostTitle, language), content,
                                       pf::size_by_device(0.4, 0.8, 0.45, 0.8));
    set_global("records_popup", popup);
    pf::close_on_release(close_btn, popup);
    popup.attr("level_bar") = levels;
    popup.attr("records_box") = counters;
    popup.attr("title_bar") = titles;
    global("bind_debounced_once")(popup, "on_dismiss", global("clear_popup_content"), 1, popup, content);
    // Built and laid out in this frame, drawn from the third (popup_frame.hpp).
    static auto* then = new py::object(py::cpp_function(&once_shown_or_given_up, py::name("records_popup_shown")));
    popup.attr(kOpening) = pf::open_once_built(popup, toolkit::bind_partial(*then, popup, content));
}

// The belt of the stored title; a missing picture keeps the one shown.
void show_title_belt(const py::object& root, const py::object& title_level) {
    const std::string file = "title_belt_" + std::to_string(shown_title_index(title_level) + 1) + ".png";
    try {
        root.attr("title_belt").attr("source") = global("must_find")(global("img_path") / py::str(file));
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_FileNotFoundError)) throw;
        toolkit::log_warning("No title belt picture %s: %s", file, py::str(error.value()));
    }
}

void update_records_popup(bool is_level_up, bool is_title_level_up) {
    py::object root = table_widget();
    // The level, its bar and the title of the records as they are now: they may have been taken
    // from the server's profile since the popup opened. The bar's end is the curve's, as at the
    // opening (the update leaves the stored next_level_exp at the same value).
    py::object level = records_entry("current_level");
    py::object progress = root.attr("exp_progress_bar");
    progress.attr("max") = global("calculate_next_level_exp")(level);
    progress.attr("value") = records_entry("current_exp");
    for (const CounterRow& row : kCounterRows) root.attr(row.value_label).attr("text") = py::str(records_entry(row.entry));
    root.attr("level_value_label").attr("text") = py::str(level);
    if (is_level_up) root.attr("level_up_img").attr("pos_hint") = hint("center_x", 0.4, "center_y", 0.8);
    py::object title_level = records_entry("current_title_level");
    py::object name = title_name(title_level);
    root.attr("title_value_label").attr("text") = name;
    if (is_title_level_up) {
        root.attr("player_title_label")[py::int_(0)].attr("text") = name;
        root.attr("title_up_img").attr("pos_hint") = hint("center_x", 0.5, "center_y", 0.6);
    }
    show_title_belt(root, title_level);
}

void clear_popup_content(const py::object&, const py::object& popup, const py::object& content) {
    for (const char* grid_name : {"records_box", "level_bar", "title_bar"}) {
        if (py::hasattr(popup, grid_name)) popup.attr(grid_name).attr("clear_widgets")();
    }
    content.attr("clear_widgets")();
}

}  // namespace

void define_records_popup(py::module_& m) {
    m.def("open_records_popup", &open_records_popup, py::arg("is_in_winning_team") = false, py::arg("language") = "ENG",
          "Opens the records popup of a finished round; it closes itself after 5 seconds.");
    m.def("update_records_popup", &update_records_popup, py::arg("is_level_up"), py::arg("is_title_level_up"),
          "Shows the updated player_records in the table widget's record widgets.");
    m.def("clear_popup_content", &clear_popup_content, py::arg("instance"), py::arg("popup"), py::arg("content"),
          "Takes a closing records popup apart, so its borrowed widgets are free again.");
}

}  // namespace quorv::quorvan::progression
