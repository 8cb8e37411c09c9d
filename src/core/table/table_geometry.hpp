#pragma once
// Where the table draws its cards, in window coordinates (origin at the lower left).
//
// Hand cards have the table's card size; the bottom, the trick boxes and the flying card
// are drawn smaller by the display scale s (0.8).
#include <cstddef>
#include <optional>
#include <vector>

namespace quorv::table {

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Extent {
    double width = 0;
    double height = 0;
    friend bool operator==(const Extent&, const Extent&) = default;
};

// Cards side by side, each `step` to the right of the one before (later cards on top).
struct CardRow {
    Point origin;
    Extent size;
    double step = 0;
    [[nodiscard]] Point card(std::size_t index) const {
        return {origin.x + static_cast<double>(index) * step, origin.y};
    }
};

// (count - 1) * step + card width: the width of `count` overlapping cards.
double overlapped_length(std::size_t count, double step, double card_length);

// The size a hand card's face is drawn at: the table's card size, but never taller than
// kTallestHandFace times its width. The card's width and height follow the window's width and
// height apart; a face stretched up further than that squeezes its corner index into strokes
// ("10" reads as "ll" in a tall, narrow window).
inline constexpr double kTallestHandFace = 1.75;  // the faces' own 1.4, stretched by a quarter
Extent hand_face(Extent card);

// The hand: centred, at the window's lower edge on mobile devices, 4 % of the height up elsewhere.
// A row that would reach past `right_limit` (the left edge of the person's own seat) is drawn
// with a narrower step, so that it ends there.
CardRow hand_row(std::size_t count, Extent card, double step, Extent window, bool mobile,
                 std::optional<double> right_limit = std::nullopt);

// A bottom card: the hand card scaled twice by s.
Extent bottom_card(Extent hand_card, double scale);

// The height at which the bottom lies, a little above the middle of the window.
double bottom_y(Extent hand_card, double step_height, double scale, Extent window, bool mobile);

// The single card back that stands for the bottom.
Point bottom_back(Extent hand_card, double step_height, double scale, Extent window, bool mobile);

// The bottom face up: overlapped by step * s, slightly left of the middle.
CardRow bottom_row(std::size_t count, Extent hand_card, Extent step, double scale, Extent window, bool mobile);

// The message bar's height: its own `least` height, or more where the row beneath reaches
// `overlap` up into it, so that its text of `text_height`, centred in the bar, ends `margin`
// above that row. The table's font grows with the window and the rows follow its height; a
// bar of fixed height let the buttons beneath cover the text's descenders.
double message_bar_height(double least, double text_height, double overlap, double margin);

// What a trick box's position depends on besides the window.
struct TrickFrame {
    double bottom_box_width = 0;   // the bottom box in the middle row
    double top_bar_height = 0;
    double top_trick_box_height = 0;
};

struct TrickLayout {
    Extent container;
    std::vector<Point> cards;
};

// A seat's play: a row for seats 0 (bottom) and 2 (top), a column for seats 1 (right) and
// 3 (left); `card` is the drawn card size (already scaled by s). Nothing for other seats.
std::optional<TrickLayout> trick_layout(int seat, std::size_t count, Extent card, Extent step, double scale,
                                        Extent window, const TrickFrame& frame);

// What the flying card's end points depend on besides the window.
struct SeatAnchors {
    double bottom_bar_height = 0;
    Point right_avatar;  // seat 1
    Point top_avatar;    // seat 2
    Point left_avatar;   // seat 3
};

// The middle of the table: the card's right edge on the vertical centre line, its lower edge
// half a card above the horizontal one.
Point flight_centre(Extent flying, Extent window);

// A seat's end of a flight, offset from its avatar by the flying card's size times s.
std::optional<Point> flight_seat(int seat, Extent flying, double scale, Extent window, const SeatAnchors& anchors);

}  // namespace quorv::table
