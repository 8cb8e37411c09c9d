#pragma once
// The card table both screens build on their GameScreen `root`: one code path for the widgets
// they share, with the few settings in which the two screens differ.
//
// A TableBuild lives only while a screen's constructor runs. Everything it makes is hung on
// `root` under its name; the spacers and the middle row stay local to the construction.
#include <pybind11/pybind11.h>

#include <initializer_list>
#include <vector>

namespace quorv::quorvan::screens {

namespace py = pybind11;

struct TableVariant {
    int top_bar_cols;
    double top_bar_spacer_width;
    int calling_cols;
    double calling_center_x;
    double calling_button_width;
    double play_button_width;
    bool colours_text_buttons_at_construction;  // else set_text_color and set_bg_color afterwards
    bool has_auto_play_button;
    double local_avatar_delay;
};

extern const TableVariant kSinglePlayerTable;
extern const TableVariant kMultiPlayerTable;

class TableBuild {
public:
    TableBuild(py::object root, const TableVariant& variant);

    [[nodiscard]] const py::object& root() const { return root_; }
    // 1% of the window's shorter side when the build began, in pixels.
    [[nodiscard]] double gap() const { return gap_; }
    // GameScreen.font_size when the build began.
    [[nodiscard]] const py::object& font_size() const { return font_size_; }

    // Hangs `widget` on the table widget as `name` and returns it.
    py::object name(const char* name, py::object widget) const;
    [[nodiscard]] py::object named(const char* name) const;

    // The named widgets as a list, in the order given.
    [[nodiscard]] py::list list_of(std::initializer_list<const char*> names) const;

    // A text button of a command box, hung on the table as `name`, labelled with the text
    // global `text_name`.
    py::object command_button(const char* name, const char* text_name) const;
    // A vertical box of two command buttons in the top bar, `upper` added first.
    py::object command_box(const char* name, double width_hint, const py::object& upper, const py::object& lower) const;

    // records_widgets.cpp
    void build_records_widgets() const;
    void create_seat_lists() const;
    // seat_boxes.cpp
    void build_seat(int seat) const;
    // status_boxes.cpp
    void build_status_boxes() const;
    void build_message_bar() const;
    // Binds the message bar's height to its text and to the calling row beneath, which reaches
    // up into the bar: the text stays clear of the row at every window size.
    void keep_message_above_calling_row() const;
    // calling_controls.cpp
    void build_calling_row() const;
    // table_layout.cpp: the spacers around the top seat, the top bar with the screen's own
    // boxes before and after the shared cells, then everything below the top bar (lower table).
    void build_top_seat();
    void build_top_bar(const std::vector<py::object>& leading, const std::vector<py::object>& trailing) const;
    void build_lower_table() const;
    // The lower table in two parts, in this order: the trick boxes and the middle row, then
    // the message bar, the calling row and the bottom bar.
    void build_table_middle() const;
    void build_table_foot() const;

private:
    void build_middle_row() const;
    void build_bottom_bar() const;
    [[nodiscard]] py::object trick_box(int seat, py::tuple size_hint, py::dict pos_hint) const;

    py::object root_;
    const TableVariant& variant_;
    double gap_;
    py::object font_size_;
    py::object top_bar_spacer_1_;
    py::object top_bar_spacer_2_;
};

// The stored title level of the local player, within the titles there are: a level beyond the
// last title shows the last title and its belt.
long shown_title_level();

// A dict of float values, for pos_hint.
py::dict hints(std::initializer_list<std::pair<const char*, double>> entries);

}  // namespace quorv::quorvan::screens
