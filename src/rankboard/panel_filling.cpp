// LeaderBoardPanel: filling a tab from the leaderboard data, the info line, the theme,
// the backgrounds and closing.
#include <algorithm>
#include <cmath>

#include "rankboard/rankboard.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/records.hpp"
#include "toolkit/shown_text.hpp"
#include "toolkit/sliced_fill.hpp"

namespace quorv::rankboard {

namespace {

namespace tk = quorv::toolkit;

bool chinese(const py::object& self) { return py::str(self.attr("language")).equal(py::str("CHN")); }

double font_sp(const py::object& self) { return self.attr("font_sp").cast<double>(); }

// The built tabs' widget records, in the order they were built.
py::list built_tabs(const py::object& self) { return self.attr("_built_tabs").attr("values")(); }

using tk::as_record;

py::object entry_value(const py::dict& entry, const char* key) { return tk::record_field(entry, key, py::none()); }

// A rank or level: a number as it is, numeric text as its number, anything else 0.
py::object number_value(const py::object& value) {
    if ((PyLong_Check(value.ptr()) || PyFloat_Check(value.ptr())) && !PyBool_Check(value.ptr())) {
        if (PyFloat_Check(value.ptr()) && !std::isfinite(value.cast<double>())) return py::int_(0);
        return value;
    }
    if (PyUnicode_Check(value.ptr())) {
        for (const char* kind : {"int", "float"}) {
            try {
                py::object number = py::module_::import("builtins").attr(kind)(value);
                if (PyFloat_Check(number.ptr()) && !std::isfinite(number.cast<double>())) break;
                return number;
            } catch (py::error_already_set& e) {
                if (!e.matches(PyExc_ValueError)) throw;
            }
        }
    }
    return py::int_(0);
}

// A text cell: text as it is, a missing value as the empty text, anything else by str(); cut
// to what a cell of its kind holds.
py::str text_value(const py::object& value, tk::OutsideText kind) {
    if (value.is_none()) return py::str("");
    return tk::shown_text(value, kind);
}

// The most rows a tab shows, whatever num_to_show says: the server names that figure, and each
// row is built and drawn on the UI thread.
constexpr double kMostRows = 100;
// Rows built per frame while a tab fills, so that no frame holds the UI thread for long.
constexpr std::size_t kRowsPerSlice = 10;

// num_to_show as the walk's bound, at most kMostRows; one that is no number shows nothing.
double rows_to_show(const py::object& self) {
    py::object wanted = self.attr("num_to_show");
    double limit = 0;
    if (PyLong_Check(wanted.ptr())) {
        int overflow = 0;
        const long long number = PyLong_AsLongLongAndOverflow(wanted.ptr(), &overflow);
        limit = overflow > 0 ? kMostRows : overflow < 0 ? 0 : static_cast<double>(number);
    } else if (PyFloat_Check(wanted.ptr())) {
        limit = wanted.cast<double>();
    }
    return std::isnan(limit) ? 0 : std::min(limit, kMostRows);
}

py::list category_entries(const py::object& self, const py::dict& players, const py::object& tab_index) {
    py::object key = self.attr("category")[tab_index];
    if (!players.contains(key)) return py::list();
    py::object entries = players[key];
    if (PyList_Check(entries.ptr()) || PyTuple_Check(entries.ptr())) return py::list(entries);
    return py::list();
}

bool tab_shown(const py::object& self, const py::object& tab_index) {
    return py::object(self.attr("custom_tabs").attr("selected_tab_index")).equal(tab_index);
}

// A row styled as apply_theme styles the rows, of the height it gives them.
void style_row(const py::object& self, const py::handle& row, double info_height) {
    if (py::isinstance(row, module_name("LeaderboardRow"))) {
        row.attr("set_styles")(py::arg("font_sp") = self.attr("font_sp"), py::arg("text_color") = self.attr("text_color"),
                               py::arg("row_bg_color") = self.attr("row_bg_color"));
    }
    row.attr("height") = info_height * 0.9;
}

double info_height(const py::object& self) { return self.attr("info_label").attr("height").cast<double>(); }

// The row of the entry at `position` of its category, built whole: data, then styles.
py::object make_row(py::object self, py::tuple item) {
    const py::dict entry = as_record(item[1]);
    py::object row = module_name("LeaderboardRow")(py::arg("language") = self.attr("language"),
                                                   py::arg("alt") = item[0].cast<long>() % 2 == 1,
                                                   py::arg("font_name") = self.attr("font_name"));
    row.attr("rank") = number_value(entry_value(entry, "rank"));
    row.attr("player") = text_value(entry_value(entry, "player"), tk::OutsideText::Name);
    row.attr("level") = number_value(entry_value(entry, "level"));
    row.attr("score") = text_value(entry_value(entry, "score"), tk::OutsideText::Figure);
    row.attr("status") = entry.contains("status") ? text_value(entry["status"], tk::OutsideText::Name)
                                                  : py::str("Offline");
    py::object mine = self.attr("my_user_id");
    const bool is_me = !mine.is_none() && entry_value(entry, "user_id").equal(mine);
    row.attr("is_me") = is_me;
    if (is_me) {
        row.attr("player") = py::str("{} (Me)").format(row.attr("player"));
        row.attr("status") = "Online";
    }
    style_row(self, row, info_height(self));
    return row;
}

// Fills the tab built at `tab_index`, a slice of rows per frame, the first at once; the count
// is known at the start and goes to the info line then. Only the tab shown fills: one not
// shown waits, and is filled when it is shown (see show_tab).
void fill_tab(py::object self, py::object tab_index) {
    py::object tab = self.attr("_built_tabs")[tab_index];
    if (!tab_shown(self, tab_index)) {
        tab.attr("awaiting_fill") = true;
        return;
    }
    tab.attr("awaiting_fill") = false;
    tk::cancel_fill(self);
    py::object grid = tab.attr("grid");
    grid.attr("clear_widgets")();
    py::list to_build;
    py::dict players = as_record(self.attr("lst_players"));
    if (py::len(players) == 0) {
        self.attr("_set_info")(chinese(self) ? "暂无数据。" : "No data yet.");
    } else {
        const double limit = rows_to_show(self);
        for (py::handle entry : category_entries(self, players, tab_index)) {
            if (static_cast<double>(py::len(to_build)) >= limit) break;
            to_build.append(py::make_tuple(py::len(to_build), entry));
        }
        self.attr("num_shown")[tab_index] = py::len(to_build);
        self.attr("_set_info")(py::str(chinese(self) ? "显示 {} 条记录" : "Showing {} records").format(py::len(to_build)));
    }
    self.attr("apply_theme")();
    tk::fill_in_slices(self, grid, to_build, tk::bind_partial(py::cpp_function(&make_row, py::name("make_row")), self),
                       kRowsPerSlice, info_height(self) * 0.9);
}

void style_tab(const py::object& self, const py::object& tab, double info_height) {
    const double sp = font_sp(self);
    tab.attr("list_container").attr("size_hint_y") = self.attr("list_ratio");
    tab.attr("btn_close").attr("font_size") = sp * 1.2;
    for (py::handle title : tab.attr("header").attr("children")) {
        title.attr("font_size") = self.attr("font_sp");
        title.attr("color") = self.attr("text_color");
    }
    tab.attr("_list_bg_color_instr").attr("rgba") = self.attr("list_bg_color");
    for (py::handle child : tab.attr("grid").attr("children")) style_row(self, child, info_height);
}

// Every built tab is styled, not only the one built last.
void apply_theme(py::object self) {
    self.attr("_bg_color_instr").attr("rgba") = self.attr("bg_color");
    py::object info = self.attr("info_label");
    py::object text_colour = self.attr("btn_text_color");
    if (!text_colour.is_none()) info.attr("color") = text_colour;
    info.attr("font_size") = font_sp(self) * 1.2;
    info.attr("size_hint_y") = self.attr("info_bar_ratio");
    for (py::handle tab : built_tabs(self)) style_tab(self, py::reinterpret_borrow<py::object>(tab), info_height(self));
    self.attr("_update_list_bg")();
    py::object tabs = self.attr("custom_tabs");
    tabs.attr("tab_header_bar").attr("height") = info_height(self) * 0.9;
    for (py::handle button : tabs.attr("tab_buttons")) {
        button.attr("font_size") = font_sp(self) * 1.2;
        if (!text_colour.is_none()) button.attr("color") = text_colour;
    }
}

// One handler per panel: the tab buttons and the rows of every tab follow the info line's
// height, which the layout gives it only after the theme was first applied.
void follow_info_height(py::object self, py::object, py::object height) {
    self.attr("custom_tabs").attr("tab_header_bar").attr("height") = height.cast<double>() * 0.9;
    for (py::handle tab : built_tabs(self)) {
        for (py::handle child : tab.attr("grid").attr("children")) child.attr("height") = height;
    }
}

void place(const py::object& rect, const py::object& widget) {
    rect.attr("pos") = widget.attr("pos");
    rect.attr("size") = widget.attr("size");
}

// A list area that moved takes its own background along; without one, every tab's does.
void update_list_bg(py::object self, const py::args& args) {
    for (py::handle tab : built_tabs(self)) {
        py::object container = tab.attr("list_container");
        if (args.size() == 0 || py::object(args[0]).is(container)) place(tab.attr("_list_bg_rect"), container);
    }
}

void set_info(py::object self, py::object text) {
    self.attr("info_label").attr("text") = py::bool_(text) ? py::str(text) : py::str("");
}

void close_panel(py::object self) {
    py::object parent = self.attr("parent");
    if (parent.is_none()) return;
    const bool english = py::str(self.attr("language")).equal(py::str("ENG"));
    parent.attr("message_label").attr("text") = english ? "Panel closed." : "面板已关闭。";
    parent.attr("remove_widget")(self);
}

}  // namespace

// A tab comes to be shown: a fill into another tab stops, and that tab is filled again when it
// is shown; this tab fills now if it waits for it. True when it does.
bool show_tab(py::object self, py::object tab_index) {
    for (auto [index, tab] : py::dict(self.attr("_built_tabs"))) {
        if (!index.equal(tab_index) && tk::fill_running(self, tab.attr("grid"))) {
            tk::cancel_fill(self);
            tab.attr("awaiting_fill") = true;
        }
    }
    py::object tab = self.attr("_built_tabs")[tab_index];
    if (!py::bool_(tab.attr("awaiting_fill"))) return false;
    fill_tab(self, tab_index);
    return true;
}

void add_panel_filling(tk::ClassBuilder& cls) {
    cls.method("_update_bg_rect", [](py::object self, const py::args&) { place(self.attr("_bg_rect"), self); },
               py::arg("self"))
        .method("_update_bg_color",
                [](py::object self, const py::args&) { self.attr("_bg_color_instr").attr("rgba") = self.attr("bg_color"); },
                py::arg("self"))
        .method("apply_theme", &apply_theme, py::arg("self"))
        .method("_update_list_bg", &update_list_bg, py::arg("self"))
        .method("refresh_all", [](py::object self) { fill_tab(self, self.attr("tab_index")); }, py::arg("self"))
        .method("_fill_tab", &fill_tab, py::arg("self"), py::arg("tab_index"))
        .method("_follow_info_height", &follow_info_height, py::arg("self"), py::arg("instance"), py::arg("height"))
        .method("_set_info", &set_info, py::arg("self"), py::arg("text"))
        .method("close_panel", &close_panel, py::arg("self"));
}

}  // namespace quorv::rankboard
