// A seat: the player's avatar beside a column of three lines (nickname, title, host line).
#include <string>

#include "quorvan/module_state.hpp"
#include "quorvan/screens/table_build.hpp"
#include "toolkit/shown_text.hpp"

namespace quorv::quorvan::screens {

namespace {

// What differs from seat to seat; everything the seats share is written in build_seat. Sizes and
// centres are Kivy hints, fractions of the parent.
struct SeatLook {
    double box_width, box_height;
    double avatar_delay;  // 0: the screen's own pace for the local player
    double column_height;
    const char* halign;
    double line_center_x;
    bool text_before_image;
};

// Indexed by seat number, so the rows must stay in seat order and a seat must be 0 to 3. Seat 3
// mirrors the text of seat 1: right aligned, centred at 0.4 instead of 0.6, and placed before the
// avatar.
constexpr SeatLook kSeats[4] = {
    {0.3, 1.0, 0.0, 0.8, "left", 0.5, false},
    {0.22, 0.8, 3.9, 0.3, "left", 0.6, false},
    {0.25, 1.0, 3.7, 0.8, "left", 0.5, false},
    {0.2, 0.8, 4.1, 0.3, "right", 0.4, true},
};

py::object nickname_text(int seat) {
    // Seats 1 to 3 start with a numbered name: seat 2 shows player_name_text followed by 2.
    if (seat != 0) return global("player_name_text") + py::str(std::to_string(seat));
    // The own nickname may be the server's: drawn as other players' names are.
    py::object params = global("params");
    // The default is looked up before get is called, so params_default needs a nickname even when
    // params has one.
    return toolkit::shown_text(params.attr("get")("nickname", global("params_default")["nickname"]),
                               toolkit::OutsideText::Name);
}

py::object title_text(int seat) {
    if (seat != 0) return py::str("");
    return global("player_level_titles")[py::int_(shown_title_level())];
}

py::object spacer_line() { return global("Label")(py::arg("text") = "", py::arg("size_hint") = py::make_tuple(1, 0.05)); }

}  // namespace

// Builds one seat and names each part after it: seat 2 gets player2_box, player2_img,
// player2_nickname_label and so on. The same image and labels also go into the per-seat lists, so
// create_seat_lists must have run. The box is named but not given a parent here.
void TableBuild::build_seat(int seat) const {
    const SeatLook& look = kSeats[seat];
    const std::string prefix = "player" + std::to_string(seat);
    // Returns a temporary string, so each c_str() taken from it below is valid only until the end
    // of its own statement.
    auto own = [&prefix](const char* role) { return prefix + role; };

    py::object box = name(own("_box").c_str(),
                          global("BoxLayout")(py::arg("orientation") = "horizontal",
                                              py::arg("size_hint") = py::make_tuple(look.box_width, look.box_height)));
    box.attr("pos_hint") = hints({{"center_x", 0.5}, {"center_y", 0.5}});
    // Seat 0 has 0.0 in the table and takes the variant's delay; seat 2 uses its own 3.7.
    const double delay = look.avatar_delay > 0 ? look.avatar_delay : variant_.local_avatar_delay;
    py::object image = name(own("_img").c_str(),
                            global("RobustImage")(py::arg("source") = global("avatar_files")[py::int_(seat)],
                                                  py::arg("fallback_source") = global("avatar_files_default")[py::int_(seat)],
                                                  py::arg("size_hint") = py::make_tuple(0.5, 1),
                                                  py::arg("fit_mode") = "contain", py::arg("anim_delay") = delay));
    py::object column = name(own("_info_box").c_str(),
                             global("GridLayout")(py::arg("cols") = 1, py::arg("spacing") = 0,
                                                  py::arg("size_hint") = py::make_tuple(0.5, look.column_height)));
    column.attr("pos_hint") = hints({{"center_x", 0.5}, {"center_y", 0.5}});
    py::object top_spacer = spacer_line();

    // Nicknames come from other players and the server: plain text, never markup. A line too
    // long for the column is cut at its end on one line: wrapped, the label would show only its
    // last words (a "Grand Master" as "Master").
    auto line = [&](const char* role, py::object text) {
        py::object label = name(own(role).c_str(),
                                global("Label")(py::arg("text") = std::move(text), py::arg("font_size") = font_size_,
                                                py::arg("halign") = look.halign, py::arg("size_hint") = py::make_tuple(1, 0.3),
                                                py::arg("pos_hint") = hints({{"center_y", 0.5}, {"center_x", look.line_center_x}}),
                                                py::arg("color") = global("window_text_color"), py::arg("markup") = false,
                                                py::arg("shorten") = true, py::arg("shorten_from") = "right"));
        // Kivy aligns and shortens text within text_size, which is unset by default, so it has to
        // follow the label's size for halign and shorten to take effect.
        label.attr("bind")(py::arg("size") = label.attr("setter")("text_size"));
        return label;
    };
    py::object nickname = line("_nickname_label", nickname_text(seat));
    py::object title = line("_title_label", title_text(seat));
    py::object host = line("_host_label", py::str(""));
    py::object bottom_spacer = spacer_line();

    named("player_img")[py::int_(seat)] = image;
    named("player_name_label")[py::int_(seat)] = nickname;
    named("player_title_label")[py::int_(seat)] = title;
    named("player_host_label")[py::int_(seat)] = host;

    // The height hints add up to the whole column: 0.05 + 3 × 0.3 + 0.05 = 1.
    for (const py::object& widget : {top_spacer, nickname, title, host, bottom_spacer}) column.attr("add_widget")(widget);
    // A horizontal box places its children from left to right as they are added, so adding the
    // column first puts the avatar on the right.
    if (look.text_before_image) {
        box.attr("add_widget")(column);
        box.attr("add_widget")(image);
    } else {
        box.attr("add_widget")(image);
        box.attr("add_widget")(column);
    }
}

}  // namespace quorv::quorvan::screens
