// The records popup's widgets, which each table widget holds unparented for that popup to
// borrow, and the four per-seat lists.
#include <string>

#include "quorvan/module_state.hpp"
#include "quorvan/progression/progression.hpp"
#include "quorvan/screens/table_build.hpp"
#include "toolkit/metrics.hpp"

namespace quorv::quorvan::screens {

namespace {

// img_path has to support the / operator with a string, as a pathlib path does.
py::object image_asset(const std::string& file_name) {
    return global("must_find")(global("img_path") / py::str(file_name));
}

py::object picture(const std::string& file_name) {
    return global("Image")(py::arg("source") = image_asset(file_name), py::arg("fit_mode") = "contain");
}

// With both size hints None the explicit size counts instead of a share of the parent. A scale_x
// of 1.5 gives a width of dp(450). The fill mode stretches the picture to that size, whatever its
// own proportions.
py::object animation(const std::string& file_name) {
    const double width = toolkit::dp(300 * screen_attr("scale_x").cast<double>());
    const double height = toolkit::dp(300 * screen_attr("scale_y").cast<double>());
    return global("Image")(py::arg("source") = image_asset(file_name), py::arg("size_hint") = py::make_tuple(py::none(), py::none()),
                           py::arg("size") = py::make_tuple(width, height), py::arg("fit_mode") = "fill");
}

}  // namespace

// The index counts from 0 and serves both the belt picture here and the title line of seat 0, so
// the two agree.
long shown_title_level() {
    return static_cast<long>(progression::shown_title_index(global("player_records")["current_title_level"]));
}

void TableBuild::build_records_widgets() const {
    name("level_star", picture("level_star.png"));
    // Belt files are numbered from 1: index 2 loads title_belt_3.png.
    name("title_belt", picture("title_belt_" + std::to_string(shown_title_level() + 1) + ".png"));
    name("level_up_img", animation("level_up.zip"));
    name("title_up_img", animation("title_up.zip"));
    name("exp_progress_bar", global("LabeledProgressBar")());
    for (const char* label : {"level_value_label", "title_value_label", "win_value_label", "lose_value_label",
                              "best_value_label", "worst_value_label"}) {
        name(label, global("RoundedLabel")(py::arg("padding") = py::make_tuple(0, 0)));
    }
}

// Must run before build_seat, which writes its widgets into entry 0 to 3 of four of these lists;
// player_trick_box is the one it leaves alone.
void TableBuild::create_seat_lists() const {
    for (const char* list : {"player_trick_box", "player_host_label", "player_name_label", "player_title_label",
                             "player_img"}) {
        py::list entries;
        for (int seat = 0; seat < 4; ++seat) entries.append(py::none());
        name(list, entries);
    }
}

}  // namespace quorv::quorvan::screens
