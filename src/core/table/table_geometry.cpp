/*
 * Computes positions and sizes for the hand, the bottom cards, the played tricks and card flights
 * from window and card measures alone. Rows and columns share overlapped_length, in which each
 * card but one shows a step and one shows its full length. The functions keep no state, so a
 * changed window just means calling them again.
 */
#include "core/table/table_geometry.hpp"

#include <algorithm>

namespace quorv::table {

double overlapped_length(std::size_t count, double step, double card_length) {
    // An empty row still measures one card, and testing for 0 keeps the unsigned count - 1 from
    // wrapping. Five cards of length 100 with step 20 take 180.
    const double gaps = count == 0 ? 0.0 : static_cast<double>(count - 1);
    return gaps * step + card_length;
}

Extent hand_face(Extent card) { return {card.width, std::min(card.height, card.width * kTallestHandFace)}; }

CardRow hand_row(std::size_t count, Extent card, double step, Extent window, bool mobile,
                 std::optional<double> right_limit) {
    double width = overlapped_length(count, step, card.width);
    // A centred row ends at half of window plus row width. For a window of 1000, limit 900 and 11
    // cards of width 100, the row may be 800 wide, so the step becomes 70. A single card has no
    // step to shrink, and count - 1 would divide by zero.
    if (right_limit && count > 1 && (window.width + width) * 0.5 > *right_limit) {
        const double widest = 2 * *right_limit - window.width;  // centred, ending at the limit
        step = std::max(0.0, (widest - card.width) / static_cast<double>(count - 1));
        width = overlapped_length(count, step, card.width);
    }
    const Point origin{(window.width - width) * 0.5, mobile ? 0.0 : window.height * 0.04};
    return {origin, {width, card.height}, step};
}

Extent bottom_card(Extent hand_card, double scale) {
    // The scale applies twice: at 0.8 a width of 100 becomes 64.
    return {hand_card.width * scale * scale, hand_card.height * scale * scale};
}

double bottom_y(Extent hand_card, double step_height, double scale, Extent window, bool mobile) {
    const double y = window.height * 0.5 + hand_card.height * (1 - scale);
    return mobile ? y : y + step_height * scale;
}

Point bottom_back(Extent hand_card, double step_height, double scale, Extent window, bool mobile) {
    return {window.width * 0.44, bottom_y(hand_card, step_height, scale, window, mobile)};
}

CardRow bottom_row(std::size_t count, Extent hand_card, Extent step, double scale, Extent window, bool mobile) {
    const Extent card = bottom_card(hand_card, scale);
    const double scaled_step = step.width * scale;
    const double width = overlapped_length(count, scaled_step, card.width);
    // The left margin gets 48 percent of the free width, so a row narrower than the window sits
    // slightly left of centre.
    const Point origin{(window.width - width) * 0.48, bottom_y(hand_card, step.height, scale, window, mobile)};
    return {origin, {width, card.height}, scaled_step};
}

double message_bar_height(double least, double text_height, double overlap, double margin) {
    // Overlap and margin count on both sides, and a negative overlap counts as 0. Text 30, overlap
    // 5 and margin 4 need 48.
    return std::max(least, text_height + 2 * (std::max(0.0, overlap) + margin));
}

std::optional<TrickLayout> trick_layout(int seat, std::size_t count, Extent card, Extent step, double scale,
                                        Extent window, const TrickFrame& frame) {
    if (seat < 0 || seat > 3) return std::nullopt;
    TrickLayout layout;
    // Seats 0 and 2 lay cards in a row along x, seats 1 and 3 in a column along y.
    const bool row = seat == 0 || seat == 2;
    if (row) {
        const double step_x = step.width * scale;
        const double width = overlapped_length(count, step_x, card.width);
        layout.container = {width, card.height};
        const double x = (window.width - width) * 0.5 - card.width * 0.5;
        const double y = seat == 0 ? window.height * 0.5 - card.height * scale
                                   : window.height - frame.top_bar_height - frame.top_trick_box_height -
                                         step.height * 0.5 * scale;
        for (std::size_t i = 0; i < count; ++i) layout.cards.push_back({x + static_cast<double>(i) * step_x, y});
        return layout;
    }
    const double step_y = step.height * scale;
    const double height = overlapped_length(count, step_y, card.height);
    layout.container = {card.width, height};
    // The column starts at the high end of its centred span and steps down: window height 600 and
    // column height 200 start at y 400.
    const double y = (window.height + height) * 0.5;
    const double x = seat == 1 ? (window.width + frame.bottom_box_width) * 0.5
                               : (window.width - frame.bottom_box_width) * 0.4 - card.width * scale;
    for (std::size_t i = 0; i < count; ++i) layout.cards.push_back({x, y - static_cast<double>(i) * step_y});
    return layout;
}

Point flight_centre(Extent flying, Extent window) {
    return {0.5 * window.width - flying.width, 0.5 * window.height + 0.5 * flying.height};
}

std::optional<Point> flight_seat(int seat, Extent flying, double scale, Extent window, const SeatAnchors& anchors) {
    const double dx = flying.width * scale;
    const double dy = flying.height * scale;
    switch (seat) {
        // Taking x from flight_centre makes the flight to seat 0 run straight along y. The other
        // seats end one scaled card away from their avatar on each axis.
        case 0: return Point{flight_centre(flying, window).x, anchors.bottom_bar_height};
        case 1: return Point{anchors.right_avatar.x - dx, anchors.right_avatar.y + dy};
        case 2: return Point{anchors.top_avatar.x + dx, anchors.top_avatar.y - dy};
        case 3: return Point{anchors.left_avatar.x + dx, anchors.left_avatar.y + dy};
        default: return std::nullopt;
    }
}

}  // namespace quorv::table
