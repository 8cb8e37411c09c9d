// Card positions for a fixed 1000 x 800 window, hand cards 100 x 120, steps 30 / 45, s = 0.8.
#include <gtest/gtest.h>

#include "core/table/table_geometry.hpp"

namespace quorv::table {
namespace {

constexpr Extent kWindow{1000, 800};
constexpr Extent kCard{100, 120};
constexpr Extent kStep{30, 45};
constexpr double kScale = 0.8;

void expect_point(Point actual, Point expected) {
    EXPECT_DOUBLE_EQ(actual.x, expected.x);
    EXPECT_DOUBLE_EQ(actual.y, expected.y);
}

TEST(HandRow, CentredAndRaisedOffTheEdgeOnDesktopOnly) {
    const CardRow desktop = hand_row(25, kCard, 30, kWindow, false);
    EXPECT_DOUBLE_EQ(desktop.size.width, 24 * 30 + 100);
    expect_point(desktop.origin, {(1000 - 820) * 0.5, 32});
    expect_point(desktop.card(24), {90 + 24 * 30, 32});
    EXPECT_DOUBLE_EQ(hand_row(25, kCard, 30, kWindow, true).origin.y, 0);
    const CardRow single = hand_row(1, kCard, 30, kWindow, false);
    EXPECT_DOUBLE_EQ(single.size.width, 100);
    EXPECT_DOUBLE_EQ(single.origin.x, 450);
}

TEST(HandRow, NarrowsItsStepToEndAtTheSeatAndKeepsItWhenItFits) {
    // 33 cards at step 30 would end at 500 + 1060 / 2 = 1030, past a seat at 800.
    const CardRow narrowed = hand_row(33, kCard, 30, kWindow, false, 800);
    EXPECT_DOUBLE_EQ(narrowed.step, (600.0 - 100) / 32);
    EXPECT_DOUBLE_EQ(narrowed.origin.x + narrowed.size.width, 800);
    EXPECT_DOUBLE_EQ(narrowed.card(32).x + kCard.width, 800);
    EXPECT_DOUBLE_EQ(narrowed.origin.x, 200);  // still centred
    const CardRow fits = hand_row(25, kCard, 30, kWindow, false, 910);  // ends at exactly 910
    EXPECT_DOUBLE_EQ(fits.step, 30);
    EXPECT_DOUBLE_EQ(fits.origin.x, 90);
    const CardRow single = hand_row(1, kCard, 30, kWindow, false, 520);
    EXPECT_DOUBLE_EQ(single.origin.x, 450);
    EXPECT_DOUBLE_EQ(hand_row(33, kCard, 30, kWindow, false, 540).step, 0);  // no room: a pile, never backwards
}

TEST(HandFace, NeverTallerThanItsWidthAllows) {
    EXPECT_EQ(hand_face(kCard), kCard);                        // 1.2 times as tall as wide
    EXPECT_EQ(hand_face({58.5, 200}), (Extent{58.5, 102.375}));  // a tall, narrow window
    EXPECT_EQ(hand_face({100, 175}), (Extent{100, 175}));      // just at the limit
    EXPECT_EQ(hand_face({260, 144}), (Extent{260, 144}));      // a wide window keeps its cards
}

TEST(MessageBar, KeepsItsHeightUntilItsTextWouldReachTheRowBeneath) {
    EXPECT_DOUBLE_EQ(message_bar_height(100, 18, 6, 6), 100);
    // 87 pixels of text, the row 21.6 up into the bar: the text ends 6 above the row.
    EXPECT_DOUBLE_EQ(message_bar_height(100, 87, 21.6, 6), 87 + 2 * 27.6);
    EXPECT_DOUBLE_EQ(message_bar_height(100, 95, -30, 6), 107);  // a row below the bar counts as none
}

TEST(Bottom, BackAndFaceRow) {
    const Extent card = bottom_card(kCard, kScale);
    EXPECT_DOUBLE_EQ(card.width, 64);
    EXPECT_DOUBLE_EQ(card.height, 76.8);
    const double desktop_y = 400 + 120 * 0.2 + 45 * 0.8;
    expect_point(bottom_back(kCard, 45, kScale, kWindow, false), {440, desktop_y});
    expect_point(bottom_back(kCard, 45, kScale, kWindow, true), {440, 400 + 120 * 0.2});
    const CardRow row = bottom_row(8, kCard, kStep, kScale, kWindow, false);
    EXPECT_DOUBLE_EQ(row.size.width, 7 * 30 * 0.8 + 64);
    expect_point(row.origin, {(1000 - row.size.width) * 0.48, desktop_y});
    expect_point(row.card(3), {row.origin.x + 3 * 24, desktop_y});
}

struct TrickCase {
    int seat;
    std::size_t count;
    Extent container;
    Point first;
    Point second;
};

class TrickLayoutTest : public ::testing::TestWithParam<TrickCase> {};

TEST_P(TrickLayoutTest, SeatsDrawRowsOrColumns) {
    const TrickCase& c = GetParam();
    const Extent drawn{80, 96};
    const TrickFrame frame{200, 60, 100};
    const auto layout = trick_layout(c.seat, c.count, drawn, kStep, kScale, kWindow, frame);
    ASSERT_TRUE(layout.has_value());
    EXPECT_DOUBLE_EQ(layout->container.width, c.container.width);
    EXPECT_DOUBLE_EQ(layout->container.height, c.container.height);
    ASSERT_EQ(layout->cards.size(), c.count);
    expect_point(layout->cards[0], c.first);
    if (c.count > 1) expect_point(layout->cards[1], c.second);
}

INSTANTIATE_TEST_SUITE_P(
    Seats, TrickLayoutTest,
    ::testing::Values(
        // Bottom: a row below the middle; the y offset is the drawn height times s again.
        TrickCase{0, 2, {24 + 80, 96}, {(1000 - 104) * 0.5 - 40, 400 - 96 * 0.8}, {(1000 - 104) * 0.5 - 40 + 24, 400 - 76.8}},
        // Right: a column right of the bottom box, cards going down by 45 * s.
        TrickCase{1, 3, {80, 2 * 36 + 96}, {600, (800 + 168) * 0.5}, {600, 484 - 36}},
        // Top: a row under the top bar and the top trick box.
        TrickCase{2, 1, {80, 96}, {(1000 - 80) * 0.5 - 40, 800 - 60 - 100 - 45 * 0.5 * 0.8}, {}},
        // Left: 0.4 of the space left of the bottom box, less the drawn width times s.
        TrickCase{3, 2, {80, 36 + 96}, {800 * 0.4 - 64, (800 + 132) * 0.5}, {800 * 0.4 - 64, 466 - 36}}));

TEST(TrickLayout, NoLayoutOutsideTheFourSeats) {
    EXPECT_FALSE(trick_layout(4, 1, {80, 96}, kStep, kScale, kWindow, {}).has_value());
    EXPECT_FALSE(trick_layout(-1, 1, {80, 96}, kStep, kScale, kWindow, {}).has_value());
}

TEST(Flight, EndPointsMirrorTheSeats) {
    const Extent flying{80, 96};
    const SeatAnchors anchors{50, {900, 300}, {500, 700}, {20, 300}};
    const Point centre = flight_centre(flying, kWindow);
    expect_point(centre, {420, 448});
    expect_point(*flight_seat(0, flying, kScale, kWindow, anchors), {420, 50});
    expect_point(*flight_seat(1, flying, kScale, kWindow, anchors), {900 - 64, 300 + 76.8});
    expect_point(*flight_seat(2, flying, kScale, kWindow, anchors), {500 + 64, 700 - 76.8});
    expect_point(*flight_seat(3, flying, kScale, kWindow, anchors), {20 + 64, 300 + 76.8});
    EXPECT_FALSE(flight_seat(4, flying, kScale, kWindow, anchors).has_value());
}

}  // namespace
}  // namespace quorv::table
