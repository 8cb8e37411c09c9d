/*
 * Provides the two settings records and the small helpers from which a card table is put together.
 * The constructor takes its measurements once, and the helpers use those stored values, so widgets
 * built in one pass share the same gap and font size. Finished widgets are passed between steps as
 * attributes of `root_`: one step stores a widget with `name`, a later one fetches it with
 * `named`, so storing has to come first.
 */
#include "quorvan/screens/table_build.hpp"

#include <algorithm>

#include "quorvan/module_state.hpp"

namespace quorv::quorvan::screens {

// `build_top_bar` puts six shared cells in a single row, so 10 columns leave room for four cells
// of the screen's own, and the 9 of the other variant leave three.
const TableVariant kSinglePlayerTable{
    .top_bar_cols = 10,
    .top_bar_spacer_width = 0.02,
    .calling_cols = 9,
    .calling_center_x = 0.45,
    .calling_button_width = 0.1,
    .play_button_width = 0.15,
    .colours_text_buttons_at_construction = true,
    .has_auto_play_button = true,
    .local_avatar_delay = 1.3,
};

const TableVariant kMultiPlayerTable{
    .top_bar_cols = 9,
    .top_bar_spacer_width = 0.1,
    .calling_cols = 8,
    .calling_center_x = 0.5,
    .calling_button_width = 0.125,
    .play_button_width = 0.2,
    .colours_text_buttons_at_construction = false,
    .has_auto_play_button = false,
    .local_avatar_delay = 3.3,
};

namespace {

// The shorter side decides, so a 1280 by 720 window gives 7.2 in either orientation.
double window_gap() {
    py::tuple size = py::tuple(global("Window").attr("size"));
    return 0.01 * std::min(size[0].cast<double>(), size[1].cast<double>());
}

}  // namespace

// `variant_` is a reference, so the record passed in must outlive this object; the two constants
// above do.
TableBuild::TableBuild(py::object root, const TableVariant& variant)
    : root_(std::move(root)), variant_(variant), gap_(window_gap()), font_size_(screen_attr("font_size")) {}

py::object TableBuild::name(const char* name, py::object widget) const {
    root_.attr(name) = widget;
    return widget;
}

py::object TableBuild::named(const char* name) const { return root_.attr(name); }

py::list TableBuild::list_of(std::initializer_list<const char*> names) const {
    py::list widgets;
    for (const char* widget : names) widgets.append(named(widget));
    return widgets;
}

py::object TableBuild::command_button(const char* name, const char* text_name) const {
    return this->name(name, global("RoundedButtonImg")(py::arg("text") = global(text_name),
                                                       py::arg("size_hint") = py::make_tuple(1, 0.45),
                                                       py::arg("font_size") = font_size_,
                                                       py::arg("color") = global("bn_text_color")));
}

// Kivy's vertical box places the first child on top and treats height hints as relative shares, so
// two buttons at 0.45 each get equal heights.
py::object TableBuild::command_box(const char* name, double width_hint, const py::object& upper,
                                   const py::object& lower) const {
    py::object box = this->name(name, global("BoxLayout")(py::arg("orientation") = "vertical",
                                                          py::arg("size_hint") = py::make_tuple(width_hint, 1),
                                                          py::arg("spacing") = gap_));
    box.attr("add_widget")(upper);
    box.attr("add_widget")(lower);
    return box;
}

py::dict hints(std::initializer_list<std::pair<const char*, double>> entries) {
    py::dict result;
    for (const auto& [key, value] : entries) result[key] = value;
    return result;
}

}  // namespace quorv::quorvan::screens
