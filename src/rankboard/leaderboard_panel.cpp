// LeaderBoardPanel: the info line over a tabbed panel of three categories, each tab with
// column titles, a scrolling list and a Close button. Tabs are built when first selected;
// each keeps its own widgets, so a fill scheduled for a tab fills that tab.
#include "rankboard/rankboard.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/kivy_values.hpp"
#include "toolkit/metrics.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::rankboard {

namespace {

namespace tk = quorv::toolkit;

// Builds the panel's widget tree and answers its tab events, while the rows come from fill methods
// added to the same class. init_panel sets the state and the info line, creates the tabbed panel
// and builds tab 0 through tab_contents, which records the tab in _built_tabs and schedules its
// fill. A later tab goes the same way from on_tab_switch. The handlers share that record,
// num_shown and custom_tabs; custom_tabs has to exist before tab_contents runs, because
// apply_theme reads it.
struct Column {
    const char* en;
    const char* zh;
    double share;
};
// The shares add up to 1 (0.15 + 0.35 + 0.15 + 0.2 + 0.15) and equal the default w_ widths of
// LeaderboardRow in the same order, which keeps titles over their cells. Change both together.
constexpr Column kColumns[] = {{"Rank", "排名", 0.15},
                               {"Player", "玩家", 0.35},
                               {"Level", "等级", 0.15},
                               {"Score", "积分", 0.2},
                               {"Status", "状态", 0.15}};

// The match is exact after str(), so "chn" or None gives the English texts.
bool chinese(const py::object& self) { return py::str(self.attr("language")).equal(py::str("CHN")); }

// The height hint is relative to the list below, whose hint is 1: with the default ratio it is
// 0.06 * 1.2 = 0.072, so the header gets 0.072 / 1.072, about 7% of the container.
py::object header_row(const py::object& self) {
    const double info_ratio = self.attr("info_bar_ratio").cast<double>();
    py::object header = module_name("BoxLayout")(
        py::arg("orientation") = "horizontal", py::arg("size_hint") = py::make_tuple(1, info_ratio * 1.2),
        py::arg("padding") = py::make_tuple(tk::dp(6), 0), py::arg("spacing") = tk::dp(6));
    for (const Column& column : kColumns) {
        header.attr("add_widget")(module_name("Label")(py::arg("text") = chinese(self) ? column.zh : column.en,
                                                       py::arg("size_hint") = py::make_tuple(column.share, 1),
                                                       py::arg("bold") = true));
    }
    return header;
}

// Returns the grid that takes the rows and hands the view around it back through `scroll`, since
// the caller needs both.
py::object scrolling_grid(py::object& scroll) {
    py::list scroll_type;
    scroll_type.append("content");
    scroll_type.append("bars");
    scroll = module_name("ScrollView")(py::arg("size_hint") = py::make_tuple(1, 1), py::arg("do_scroll_x") = false,
                                       py::arg("do_scroll_y") = true, py::arg("scroll_type") = scroll_type,
                                       py::arg("bar_width") = tk::dp(10));
    py::object grid = module_name("GridLayout")(py::arg("cols") = 1, py::arg("spacing") = tk::dp(6),
                                                py::arg("size_hint_y") = py::none(),
                                                py::arg("padding") = py::make_tuple(0, 0));
    // With size_hint_y None the grid's height is its own, and this binding makes it grow with its
    // rows. Without it the height would stay fixed and the view could not scroll through a long
    // list.
    grid.attr("bind")(py::arg("minimum_height") = grid.attr("setter")("height"));
    scroll.attr("add_widget")(grid);
    return grid;
}

py::object close_button(const py::object& self) {
    py::object button = module_name("RoundedButtonImg")(
        py::arg("text") = chinese(self) ? "关闭" : "Close",
        py::arg("size_hint") = py::make_tuple(0.2, self.attr("bottom_bar_ratio")), py::arg("color") = self.attr("btn_text_color"));
    // None means that no background colour was given, and the button then keeps its own.
    if (!self.attr("btn_bg_color").is_none()) button.attr("set_bg_color")(self.attr("btn_bg_color"));
    py::dict centre;
    centre["center_x"] = 0.5;
    centre["center_y"] = 0.5;
    // The button takes a fifth of the width; center_x puts it in the middle of the vertical box
    // instead of at the left edge.
    button.attr("pos_hint") = centre;
    button.attr("bind")(py::arg("on_release") = tk::method_call(self, "close_panel"));
    return button;
}

// Builds the widgets of one tab without rows and returns the box for the caller to attach with
// set_tab_content. It must run after init_panel has set info_label and custom_tabs.
py::object tab_contents(py::object self, py::object tab_index) {
    self.attr("tab_index") = tab_index;
    py::object tab_box = module_name("BoxLayout")(py::arg("orientation") = "vertical");
    py::object list_container = module_name("BoxLayout")(
        py::arg("orientation") = "vertical", py::arg("size_hint") = py::make_tuple(1, self.attr("list_ratio")),
        py::arg("padding") = py::make_tuple(0, 0));
    auto [list_color, list_rect] = tk::add_background(list_container, self.attr("list_bg_color"), false);
    list_container.attr("bind")(py::arg("pos") = self.attr("_update_list_bg"),
                                py::arg("size") = self.attr("_update_list_bg"));
    py::object header = header_row(self);
    list_container.attr("add_widget")(header);
    py::object scroll;
    py::object grid = scrolling_grid(scroll);
    list_container.attr("add_widget")(scroll);
    tab_box.attr("add_widget")(list_container);
    py::object btn_close = close_button(self);
    tab_box.attr("add_widget")(btn_close);

    py::dict parts;
    parts["tab_box"] = tab_box;
    parts["list_container"] = list_container;
    parts["_list_bg_color_instr"] = list_color;
    parts["_list_bg_rect"] = list_rect;
    parts["header"] = header;
    parts["scroll"] = scroll;
    parts["grid"] = grid;
    parts["btn_close"] = btn_close;
    // The panel's own attributes point to the tab built last, as the next build overwrites them.
    // Code that serves a particular tab has to go through its record in _built_tabs.
    for (auto [name, widget] : parts) py::setattr(self, name, widget);
    // Added after the loop so that the flag belongs to the tab's record and not to the panel.
    parts["awaiting_fill"] = false;
    // Stored before the two calls below: apply_theme styles the tabs it finds here, and the
    // scheduled fill looks its tab up by this index.
    self.attr("_built_tabs")[tab_index] = tk::make_state(py::kwargs(parts));

    // The delay lets the caller attach the content first. The index travels with the call, so if
    // the user has moved to another tab by then, the fill marks this one as waiting instead of
    // filling the wrong grid.
    tk::schedule_once(tk::method_call(self, "_fill_tab", py::make_tuple(tab_index)), 0.1);
    self.attr("apply_theme")();
    return tab_box;
}

// Attaches the new content, then lets show_tab stop a fill still running in another tab. The new
// tab is not marked as waiting yet, so show_tab leaves its first fill to the scheduled call.
void on_tab_switch(py::object self, py::object panel, py::object index, py::object) {
    py::object content = self.attr("tab_contents")(index);
    panel.attr("set_tab_content")(index, content);
    show_tab(self, index);
}

void on_tab_clicked(py::object self, py::object, py::object index, py::object) {
    if (show_tab(self, index)) return;  // its fill has written the count
    py::object count = self.attr("num_shown")[index];
    if (count.is_none()) return;  // its fill has not run yet: it writes the count when it does
    const char* format = chinese(self) ? "显示 {} 条记录" : "Showing {} records";
    // The tab is already filled and no fill will write the line, so the stored count replaces the
    // text left by the tab shown before.
    self.attr("_set_info")(py::str(format).format(count));
}

// The panel's own arguments are popped before super_init, which passes the rest on to the Kivy
// base. Colours given as properties are set there, so bg_color is read only afterwards.
void init_panel(py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
    py::object lst_players = tk::pop_keyword(kwargs, "lst_players", py::dict());
    py::object num_to_show = tk::pop_keyword(kwargs, "num_to_show", py::int_(10));
    py::object language = tk::pop_keyword(kwargs, "language", py::str("ENG"));
    py::object my_user_id = tk::pop_keyword(kwargs, "my_user_id", py::none());
    py::object btn_bg_color = tk::pop_keyword(kwargs, "btn_bg_color", py::none());
    py::object btn_text_color = tk::pop_keyword(kwargs, "btn_text_color", py::none());
    super_init(self, kwargs);
    self.attr("btn_bg_color") = btn_bg_color;
    self.attr("btn_text_color") = btn_text_color;
    self.attr("orientation") = "vertical";
    self.attr("spacing") = tk::dp(5);
    self.attr("padding") = tk::dp(5);
    self.attr("size_hint") = py::make_tuple(1, 1);
    self.attr("lst_players") = lst_players;
    // A tab's index picks its key here, so this order has to match that of the titles below and of
    // num_shown.
    py::list category;
    for (const char* key : {"all", "monthly", "weekly"}) category.append(key);
    self.attr("category") = category;
    self.attr("language") = language;
    self.attr("my_user_id") = my_user_id;
    self.attr("num_to_show") = num_to_show;
    py::list num_shown;
    // None marks a tab whose count is not known, which on_tab_clicked tells apart from a count of
    // 0.
    for (std::size_t i = 0; i < py::len(category); ++i) num_shown.append(py::none());
    self.attr("num_shown") = num_shown;
    self.attr("_built_tabs") = py::dict();

    auto [bg_color, bg_rect] = tk::add_background(self, self.attr("bg_color"), true);
    self.attr("_bg_color_instr") = bg_color;
    self.attr("_bg_rect") = bg_rect;
    // Canvas instructions do not follow their widget, so position, size and colour are copied to
    // the background whenever they change.
    self.attr("bind")(py::arg("pos") = self.attr("_update_bg_rect"), py::arg("size") = self.attr("_update_bg_rect"),
                      py::arg("bg_color") = self.attr("_update_bg_color"));

    py::object info = module_name("Label")(py::arg("text") = "",
                                           py::arg("size_hint") = py::make_tuple(1, self.attr("info_bar_ratio")),
                                           py::arg("font_name") = self.attr("font_name"));
    self.attr("info_label") = info;
    self.attr("add_widget")(info);
    // The handler reads custom_tabs, which is set further down. This works because the box lays
    // its children out from the clock, not inside add_widget, so the height does not change before
    // then.
    info.attr("bind")(py::arg("height") = self.attr("_follow_info_height"));

    static constexpr const char* kEnglishTitles[] = {"All time", "Monthly", "Weekly"};
    static constexpr const char* kChineseTitles[] = {"总体排名", "每月排名", "每周排名"};
    py::list titles;
    // Both title arrays have the same length, which the conditional needs to keep an array type
    // that the loop can walk.
    for (const char* title : chinese(self) ? kChineseTitles : kEnglishTitles) titles.append(title);
    py::object tabs = module_name("CustomTabbedPanel")(
        py::arg("tab_names") = titles, py::arg("size_hint") = py::make_tuple(1, self.attr("list_ratio")),
        py::arg("btn_bg_color") = btn_bg_color, py::arg("btn_text_color") = btn_text_color);
    // Has to come before tab_contents(0) below, whose apply_theme call styles the header bar and
    // buttons of custom_tabs.
    self.attr("custom_tabs") = tabs;
    tabs.attr("set_content_background_color")(self.attr("bg_color"));
    tabs.attr("bind")(py::arg("on_tab_switch") = self.attr("_on_lb_tab_switch"));
    tabs.attr("bind")(py::arg("on_tab_clicked") = self.attr("_on_lb_tab_clicked"));
    // The first tab is built here directly, without a switch event; its rows follow from the
    // scheduled fill.
    tabs.attr("set_tab_content")(0, self.attr("tab_contents")(0));
    self.attr("add_widget")(tabs);
}

}  // namespace

void add_panel_tabs(tk::ClassBuilder& cls) {
    // The list gives the order of positional arguments, and init_panel pops the same names from
    // its keywords. A new argument belongs at the end, or calls that pass values by place change
    // meaning.
    cls.init_with_positional({"lst_players", "num_to_show", "language", "my_user_id", "btn_bg_color", "btn_text_color"},
                             &init_panel)
        .method("tab_contents", &tab_contents, py::arg("self"), py::arg("tab_index") = 0)
        .method("_on_lb_tab_switch", &on_tab_switch, py::arg("self"), py::arg("panel"), py::arg("index"),
                py::arg("name"))
        .method("_on_lb_tab_clicked", &on_tab_clicked, py::arg("self"), py::arg("panel"), py::arg("index"),
                py::arg("name"));
}

// BoxLayout must already be on the module, as it is the base class. The values are Kivy
// properties, so a change can be bound to, as init_panel does with bg_color.
void declare_leaderboard_panel(py::module_& m) {
    tk::ClassBuilder cls("LeaderBoardPanel", kModuleName, {m.attr("BoxLayout")});
    using tk::kivy_property;
    using tk::opaque_colour;
    py::list white;
    for (int i = 0; i < 4; ++i) white.append(1);
    cls.attribute("bg_color", kivy_property("ListProperty", opaque_colour(0.1, 0.1, 0.12)))
        .attribute("list_bg_color", kivy_property("ListProperty", opaque_colour(0.1, 0.11, 0.13)))
        .attribute("row_bg_color", kivy_property("ListProperty", opaque_colour(0.18, 0.2, 0.24)))
        .attribute("text_color", kivy_property("ListProperty", white))
        .attribute("font_name", kivy_property("StringProperty", py::str("NotoSansSC-Regular.ttf")))
        .attribute("font_sp", kivy_property("NumericProperty", py::int_(14)))
        .attribute("info_bar_ratio", kivy_property("NumericProperty", py::float_(0.06)))
        .attribute("list_ratio", kivy_property("NumericProperty", py::float_(0.85)))
        .attribute("bottom_bar_ratio", kivy_property("NumericProperty", py::float_(0.06)));
    // Both calls add to one class before it is built, since the methods of either group look up
    // those of the other on self.
    add_panel_tabs(cls);
    add_panel_filling(cls);
    m.attr("LeaderBoardPanel") = cls.build();
}

}  // namespace quorv::rankboard
