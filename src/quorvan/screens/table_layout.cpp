// The containers of the table: the top bar, the trick boxes, the middle row with the bottom
// cards' place, and the bottom bar with the hand. Children of `root`, in drawing order:
// top bar, player 2's trick box, middle row, player 0's trick box, message bar, calling row,
// bottom bar.
#include "quorvan/module_state.hpp"
#include "quorvan/screens/table_build.hpp"

namespace quorv::quorvan::screens {

namespace {

// Used purely as a spacer: its size hint reserves room in a row and nothing is drawn.
py::object empty_label(py::tuple size_hint) {
    return global("Label")(py::arg("text") = "", py::arg("size_hint") = std::move(size_hint));
}

// Only the column count is fixed, so cells beyond `cols` would wrap to a second row; callers add
// no more cells than columns.
py::object grid(int cols, py::tuple size_hint, double gap) {
    return global("GridLayout")(py::arg("cols") = cols, py::arg("size_hint") = std::move(size_hint),
                                py::arg("padding") = gap, py::arg("spacing") = gap);
}

double card_display_scale() { return global("CARD_DISPLAY_SCALE").cast<double>(); }

// The card back, placed once in window coordinates: its right edge on the window's centre line.
py::object deck_image() {
    const double scale = card_display_scale();
    // With both size hints None, the parent layout leaves the explicit size alone. No `pos_hint`
    // is given either, so the position assigned below is not overridden by the FloatLayout.
    py::object deck = global("Image")(
        py::arg("source") = global("CARD_BACK"), py::arg("size_hint") = py::make_tuple(py::none(), py::none()),
        py::arg("size") = py::make_tuple(screen_attr("card_width") * py::float_(scale),
                                         screen_attr("card_height") * py::float_(scale)),
        py::arg("fit_mode") = "contain");
    py::tuple window = py::tuple(global("Window").attr("size"));
    // For a window 1000 wide and a deck 80 wide, x is 500 - 80 = 420, which ends the card at 500.
    const double x = 0.5 * window[0].cast<double>() - deck.attr("width").cast<double>();
    const double y = 0.5 * window[1].cast<double>() + deck.attr("height").cast<double>() * scale / 2;
    deck.attr("pos") = py::make_tuple(x, y);
    return deck;
}

}  // namespace

// Registers the box twice, as an attribute such as `player2_trick_box` and in the slot for its
// seat in `player_trick_box`, which must already be on the table. The box is only returned, not
// added to a parent; the caller decides where it goes in the drawing order.
py::object TableBuild::trick_box(int seat, py::tuple size_hint, py::dict pos_hint) const {
    const std::string attribute = "player" + std::to_string(seat) + "_trick_box";
    py::object box = name(attribute.c_str(), global("FloatLayout")(py::arg("size_hint") = std::move(size_hint)));
    box.attr("pos_hint") = std::move(pos_hint);
    named("player_trick_box")[py::int_(seat)] = box;
    return box;
}

// Must run before `build_top_bar`, which is const and takes both spacers from the members filled
// here.
void TableBuild::build_top_seat() {
    top_bar_spacer_1_ = empty_label(py::make_tuple(variant_.top_bar_spacer_width, 1));
    build_seat(2);
    // A width hint of None keeps this spacer at its own width instead of giving it a share of the
    // bar.
    top_bar_spacer_2_ = empty_label(py::make_tuple(py::none(), 1));
}

// The cells run from left to right: `leading`, the three shared boxes, the top seat between its
// spacers, then `trailing`. The shared boxes and `player2_box` are fetched by name, so they must
// be hung on the table before this call.
void TableBuild::build_top_bar(const std::vector<py::object>& leading, const std::vector<py::object>& trailing) const {
    py::object bar = name("top_bar", global("GridLayout")(py::arg("cols") = variant_.top_bar_cols, py::arg("rows") = 1,
                                                          py::arg("padding") = gap_, py::arg("spacing") = gap_));
    bar.attr("size_hint") = py::make_tuple(1, 0.15);
    // With a height of 0.15, the bar reaches down to 0.845 of its parent, just above the middle
    // row, which ends at 0.385 + 0.45 = 0.835.
    bar.attr("pos_hint") = hints({{"top", 0.995}});
    std::vector<py::object> cells = leading;
    for (const char* shared : {"called_box", "trump_box", "score_box"}) cells.push_back(named(shared));
    cells.insert(cells.end(), {top_bar_spacer_1_, named("player2_box"), top_bar_spacer_2_});
    cells.insert(cells.end(), trailing.begin(), trailing.end());
    for (const py::object& cell : cells) bar.attr("add_widget")(cell);
    root_.attr("add_widget")(bar);
}

void TableBuild::build_lower_table() const {
    build_table_middle();
    build_table_foot();
}

// Later children are drawn over earlier ones. At a card scale of 1, player 0's trick box covers
// heights 0.25 to 0.45 and overlaps the middle row, which starts at 0.385, so it is added after
// the row to keep its cards in front.
void TableBuild::build_table_middle() const {
    const double card_box_height = 0.2 * card_display_scale();
    root_.attr("add_widget")(
        trick_box(2, py::make_tuple(0.3, card_box_height), hints({{"center_x", 0.5}, {"y", 0.9}})));
    build_middle_row();
    root_.attr("add_widget")(
        trick_box(0, py::make_tuple(0.3, card_box_height), hints({{"center_x", 0.5}, {"center_y", 0.35}})));
}

void TableBuild::build_table_foot() const {
    build_message_bar();
    build_calling_row();
    // Ties the bar to the row, so both must exist by now.
    keep_message_above_calling_row();
    build_bottom_bar();
}

// Builds seats 3 and 1 along the way, because their boxes are fetched by name when the seven cells
// are added. The adding order is the order on screen: seat 3 on the left, the bottom cards in the
// middle, seat 1 on the right.
void TableBuild::build_middle_row() const {
    py::object row = grid(7, py::make_tuple(1, 0.45), gap_);
    row.attr("pos_hint") = hints({{"x", 0}, {"y", 0.385}});
    py::object left_spacer = empty_label(py::make_tuple(0.02, 1));
    build_seat(3);
    py::object left_tricks = trick_box(3, py::make_tuple(0.1, 1), hints({{"center_x", 0.5}, {"center_y", 0.5}}));
    py::object bottom_cards = name("bottom_card_box", global("FloatLayout")(py::arg("size_hint") = py::make_tuple(0.3, 1)));
    bottom_cards.attr("pos_hint") = hints({{"center_x", 0.5}, {"center_y", 0.5}});
    // `name` returns the widget it stores, so the deck image is registered and added in one step.
    bottom_cards.attr("add_widget")(name("deck_img", deck_image()));
    py::object right_tricks = trick_box(1, py::make_tuple(0.1, 1), hints({{"center_x", 0.5}, {"center_y", 0.5}}));
    build_seat(1);
    py::object right_spacer = empty_label(py::make_tuple(0.05, 1));
    for (const py::object& cell : {left_spacer, named("player3_box"), left_tricks, bottom_cards, right_tricks,
                                   named("player1_box"), right_spacer}) {
        row.attr("add_widget")(cell);
    }
    root_.attr("add_widget")(row);
}

void TableBuild::build_bottom_bar() const {
    py::object bar = name("bottom_bar", grid(4, py::make_tuple(1, 0.2), gap_));
    bar.attr("pos_hint") = hints({{"center_x", 0.5}, {"center_y", 0.125}});
    py::object hand = name("hand_layout", global("FloatLayout")(py::arg("size_hint") = py::make_tuple(0.7, 1)));
    hand.attr("pos_hint") = hints({{"center_x", 0.5}, {"center_y", 0.5}});
    build_seat(0);
    // Width hints in a grid are relative shares, so 0.7 for the hand against 0.35 here makes the
    // hand twice as wide as this gap.
    py::object spacer = empty_label(py::make_tuple(0.35, 1));
    for (const py::object& cell : {hand, spacer, named("player0_box")}) bar.attr("add_widget")(cell);
    root_.attr("add_widget")(bar);
}

}  // namespace quorv::quorvan::screens
