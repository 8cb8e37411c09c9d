// The row above the hand: six calling buttons in the order of suit_and_jokers, then Assign,
// Play and, on the single-player screen, Auto play. Everything starts disabled.
#include "quorvan/module_state.hpp"
#include "quorvan/screens/table_build.hpp"

namespace quorv::quorvan::screens {

namespace {

// suit_and_jokers must hold at least this many entries, and suit_ind in the calling handlers runs
// from 0 to one less.
constexpr int kCallingButtons = 6;

}  // namespace

// Builds the row as a one-row grid and adds it to the root as the last step. The attribute names
// given here are relied on elsewhere: bind_buttons finds the buttons by them, and fit_message_bar
// measures calling_layout. The grid receives six calling buttons, Assign and Play, which makes 8
// cells, or 9 with Auto play, so calling_cols must leave room for that many.
void TableBuild::build_calling_row() const {
    py::object row = name("calling_layout", global("GridLayout")(py::arg("cols") = variant_.calling_cols,
                                                                 py::arg("rows") = 1, py::arg("padding") = gap_,
                                                                 py::arg("spacing") = gap_));
    const bool phone = global("DEVICE_TYPE").equal(py::str("phone"));
    row.attr("size_hint") = py::make_tuple(phone ? 0.4 : 0.5, 0.08);
    row.attr("pos_hint") = hints({{"center_x", variant_.calling_center_x}, {"y", 0.215}});

    py::list buttons;
    // The loop below replaces entries by index, which cannot lengthen a Python list, so the six
    // places have to exist first.
    for (int i = 0; i < kCallingButtons; ++i) buttons.append(py::none());
    name("calling_buttons", buttons);
    py::object symbols = global("suit_and_jokers");
    for (int i = 0; i < kCallingButtons; ++i) {
        py::object icon = global("must_find")(global("card_path") / global("suit_icons")[symbols[py::int_(i)]]);
        py::object button = global("RoundedButtonImg")(
            py::arg("image_source") = icon, py::arg("size_hint") = py::make_tuple(variant_.calling_button_width, 1),
            py::arg("disabled") = true, py::arg("flat_bg") = true,
            py::arg("flat_disabled_color") = global("flat_img_disabled_color"));
        buttons[py::int_(i)] = button;
        row.attr("add_widget")(button);
    }

    // The text colour reaches the button in one of two ways, chosen by the variant: as a
    // constructor keyword, or through set_text_color afterwards, and only then is the background
    // set to button_color as well.
    auto text_button = [this](const char* attribute, const char* text_name, double width) {
        py::kwargs settings;
        settings["text"] = global(text_name);
        settings["size_hint"] = py::make_tuple(width, 1);
        settings["font_size"] = font_size_;
        if (variant_.colours_text_buttons_at_construction) settings["color"] = global("bn_text_color");
        py::object button = name(attribute, global("RoundedButtonImg")(**settings));
        if (!variant_.colours_text_buttons_at_construction) {
            button.attr("set_text_color")(global("bn_text_color"));
            button.attr("set_bg_color")(global("button_color"));
        }
        button.attr("disabled") = true;
        return button;
    };
    // Collected first and added after the calling buttons: the grid fills its single row in the
    // order of adding, so this order is the one seen on the screen.
    py::list controls;
    controls.append(text_button("assign_button", "assign_button_text", 0.15));
    controls.append(text_button("play_button", "play_button_text", variant_.play_button_width));
    if (variant_.has_auto_play_button) {
        py::object auto_play = name("auto_play_button",
                                    global("RoundedButtonImg")(py::arg("text") = global("auto_button_text"),
                                                               py::arg("size_hint") = py::make_tuple(0.23, 1),
                                                               py::arg("font_size") = font_size_,
                                                               py::arg("color") = global("bn_text_color")));
        auto_play.attr("disabled") = true;
        controls.append(auto_play);
    }
    for (const auto& control : controls) row.attr("add_widget")(control);
    root_.attr("add_widget")(row);
}

}  // namespace quorv::quorvan::screens
