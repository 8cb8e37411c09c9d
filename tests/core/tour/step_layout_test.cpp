// The tour panel's sizes, places and arrow, on a 1000 x 800 overlay at the origin unless a case
// says otherwise; pad 12, density 1, F 20, and a message whose rendered text is 10 pixels high.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/tour/step_layout.hpp"

namespace quorv::core::tour {
namespace {

// Checks layout_step, which turns an overlay, a target rectangle and a font size into a panel, its
// inner sizes and an arrow. Each case starts from base_input, changes the fields it is about and
// runs the layout through lay_out, or calls layout_step itself with its own text measuring
// callback. The y axis points up, so a panel below its target has the smaller y and top() is y
// plus height. The place tests rest on the panel size the size tests establish, and the arrow
// tests on the place.
StepLayoutInput base_input() {
    StepLayoutInput in;
    in.overlay = {0, 0, 1000, 800};
    in.target = {400, 400, 100, 50};
    in.pad = 12;
    in.font_size = 20;
    in.density = 1;
    in.side = PanelSide::Bottom;
    return in;
}

// The measuring callback ignores the width it is given, so text_height alone can raise the label.
// With the default 10 the label keeps its 40 and the panel is 4 + 40 + 4 + 24 + 8 = 80 high.
StepLayout lay_out(const StepLayoutInput& in, double text_height = 10) {
    return layout_step(in, [text_height](double) { return text_height; });
}

// The first five numbers go in, the last seven must come out. The panel's height has no column:
// the test sums it from the others.
struct SizeCase {
    std::string name;
    double overlay_w;
    double overlay_h;
    double font_size;
    double density;
    double text_height;
    double avail_w, panel_w, inner_w, label_h, btn_h, btn_w, spacing;
};

TEST(StepLayoutSizes, Table) {
    // In the first row 472.32 is 0.82 * 576, the label is 2 F high and a button is 1.2 F high and
    // 4 F wide. With F 40 a width of 4 F would be 160, so 0.26 of the panel caps it. At 200 wide
    // 0.82 * 96 is 78.72: the floor lifts it to 100 and avail_w brings it back to 96, so the cap
    // has to come after the floor.
    const std::vector<SizeCase> cases = {
        {"1000x800 F20", 1000, 800, 20, 1, 10, 576, 472.32, 468.32, 40, 24, 80, 4},
        {"tall text sets the label height", 1000, 800, 20, 1, 93.5, 576, 472.32, 468.32, 93.5, 24, 80, 4},
        {"200 wide: avail_w caps the 100 floor", 200, 800, 20, 1, 10, 96, 96, 92, 40, 24, 40, 4},
        {"100 high: spacing floor, btn_h is F", 1000, 100, 20, 1, 10, 576, 472.32, 468.32, 40, 20, 80, 2},
        {"F40 on 1000 high", 1000, 1000, 40, 1, 10, 576, 472.32, 468.32, 80, 48, 0.26 * 472.32, 4},
        {"40 wide: the dp(40) floor", 40, 800, 20, 1, 10, 40, 40, 36, 40, 24, 40, 4},
        {"density 2", 1000, 800, 20, 2, 10, 576, 472.32, 464.32, 40, 24, 80, 8},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        StepLayoutInput in = base_input();
        in.overlay = {0, 0, c.overlay_w, c.overlay_h};
        in.font_size = c.font_size;
        in.density = c.density;
        // Stays empty unless the layout calls the callback, which tells a text never measured from
        // one measured at a wrong width.
        std::optional<double> measured_at;
        const StepLayout out = layout_step(in, [&](double inner_w) {
            measured_at = inner_w;
            return c.text_height;
        });
        EXPECT_DOUBLE_EQ(out.avail_w, c.avail_w);
        EXPECT_DOUBLE_EQ(out.panel_w, c.panel_w);
        EXPECT_DOUBLE_EQ(out.inner_w, c.inner_w);
        // An ASSERT, because the next line dereferences the optional, which is undefined while it
        // is empty.
        ASSERT_TRUE(measured_at.has_value());
        EXPECT_DOUBLE_EQ(*measured_at, c.inner_w);
        EXPECT_DOUBLE_EQ(out.label_h, c.label_h);
        EXPECT_DOUBLE_EQ(out.btn_h, c.btn_h);
        EXPECT_DOUBLE_EQ(out.btn_w, c.btn_w);
        EXPECT_DOUBLE_EQ(out.spacing, c.spacing);
        const double dp = c.density;
        EXPECT_DOUBLE_EQ(out.panel_h, 4 * dp + c.label_h + c.spacing + c.btn_h + 8 * dp);
        EXPECT_DOUBLE_EQ(out.panel.width, c.panel_w);
        EXPECT_DOUBLE_EQ(out.panel.height, out.panel_h);
    }
}

// A font whose line is taller than 1.2 F (the Chinese font's is) would have its Skip and Next cut
// by a button of the formula's height: the button takes the text's height instead.
TEST(StepLayoutSizes, ButtonsAreNeverLowerThanTheirText) {
    struct Case {
        double button_text_h;
        double btn_h;
    };
    // The formula gives 1.2 * 20 = 24. Texts of 0 and 23.9 leave it alone; 29.5 replaces it and
    // makes the panel 85.5 high instead of 80.
    for (const Case& c : {Case{0, 24}, Case{23.9, 24}, Case{29.5, 29.5}}) {
        SCOPED_TRACE(c.button_text_h);
        StepLayoutInput in = base_input();
        in.overlay = {0, 0, 1000, 800};
        in.font_size = 20;
        in.button_text_h = c.button_text_h;
        const StepLayout out = layout_step(in, [](double) { return 10.0; });
        EXPECT_DOUBLE_EQ(out.btn_h, c.btn_h);
        EXPECT_DOUBLE_EQ(out.panel_h, 4 + 40 + 4 + c.btn_h + 8);
    }
}

struct PlaceCase {
    std::string name;
    Rect target;
    PanelSide side;
    double px;
    double py;
};

// The panel is 472.32 x 80 here: centred at target_cx - 236.16 unless clamped to 12 .. 515.68
// across and 12 .. 708 up.
TEST(StepLayoutPlace, Table) {
    // For the target at y 30, 30 - 80 - 22 = -72 is under the margin of 12, so the panel goes
    // above, to 70 + 22 = 92. The last two rows land exactly on the limits, 114 - 102 = 12 and 686
    // + 22 = 708: a place equal to the limit still counts as room and must not flip.
    const std::vector<PlaceCase> cases = {
        {"below the target, centred", {400, 400, 100, 50}, PanelSide::Bottom, 450 - 236.16, 400 - 80 - 22},
        {"above the target", {400, 400, 100, 50}, PanelSide::Top, 450 - 236.16, 450 + 22},
        {"near the left edge", {0, 400, 20, 50}, PanelSide::Bottom, 12, 298},
        {"near the right edge", {980, 400, 20, 50}, PanelSide::Bottom, 1000 - 472.32 - 12, 298},
        {"bottom without room below flips above", {400, 30, 100, 40}, PanelSide::Bottom, 213.84, 92},
        {"top without room above flips below", {400, 700, 100, 50}, PanelSide::Top, 213.84, 598},
        {"a target as tall as the overlay: flipped and clamped down", {400, 0, 100, 800}, PanelSide::Bottom, 213.84,
         708},
        {"the zero target", {0, 0, 0, 0}, PanelSide::Bottom, 12, 22},
        {"just room below", {400, 114, 100, 50}, PanelSide::Bottom, 213.84, 12},
        {"just room above", {400, 636, 50, 50}, PanelSide::Top, 425 - 236.16, 708},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        StepLayoutInput in = base_input();
        in.target = c.target;
        in.side = c.side;
        const StepLayout out = lay_out(in);
        EXPECT_DOUBLE_EQ(out.panel.x, c.px);
        EXPECT_DOUBLE_EQ(out.panel.y, c.py);
    }
}

// There is no column for x: the panel clears a rectangle by moving up or down only.
struct KeptCase {
    std::string name;
    Rect target;
    PanelSide side;
    std::vector<Rect> kept;
    double py;
};

// The panel is 472.32 x 80 and spans x 213.84 .. 686.16 over the 400 x 400 target; pad 12.
TEST(StepLayoutPlace, LeavesTheKeptRectanglesVisibleWhereItHasRoom) {
    // Above its target the panel spans 472 .. 552. A text ending at 500 pushes it to 512 .. 592,
    // which meets the text at 560 .. 590, so it goes on to 602. Past a text ending at 780 it would
    // need 792, over the limit of 708, so it keeps 472. The last row flips to 598 first and then
    // moves down to 558: the side it ended on sets the direction, not the side asked for.
    const std::vector<KeptCase> cases = {
        {"above: moves up past a text it would cover", {400, 400, 100, 50}, PanelSide::Top, {{300, 480, 400, 20}},
         500 + 12},
        {"below: moves down past it", {400, 400, 100, 50}, PanelSide::Bottom, {{300, 320, 400, 20}}, 320 - 12 - 80},
        {"past two in a row, in any order", {400, 400, 100, 50}, PanelSide::Top,
         {{300, 560, 400, 30}, {300, 480, 400, 20}}, 590 + 12},
        {"a text beside the panel stays where it is", {400, 400, 100, 50}, PanelSide::Top, {{700, 480, 200, 20}},
         450 + 22},
        {"a text beyond the panel changes nothing", {400, 400, 100, 50}, PanelSide::Top, {{300, 600, 400, 20}},
         450 + 22},
        {"no room past it: the panel stays", {400, 400, 100, 50}, PanelSide::Top, {{300, 480, 400, 300}}, 450 + 22},
        {"an empty text is no text", {400, 400, 100, 50}, PanelSide::Top, {{300, 480, 0, 0}}, 450 + 22},
        {"flipped below its target, it moves down", {400, 700, 100, 50}, PanelSide::Top, {{300, 650, 400, 20}},
         650 - 12 - 80},
    };
    for (const KeptCase& c : cases) {
        SCOPED_TRACE(c.name);
        StepLayoutInput in = base_input();
        in.target = c.target;
        in.side = c.side;
        in.kept_visible = c.kept;
        const StepLayout out = lay_out(in);
        EXPECT_DOUBLE_EQ(out.panel.x, 213.84);
        EXPECT_DOUBLE_EQ(out.panel.y, c.py);
    }
}

TEST(StepLayoutPlace, TooSmallOverlayKeepsTheLowerAndLeftMargins) {
    StepLayoutInput in = base_input();
    // The label and the borders alone take 4 + 40 + 8 = 52 of a height of 50, so the upper limit
    // for y lies below the lower one, and the lower must win. The margins count from the overlay's
    // origin: 50 + 12 = 62 and 60 + 12 = 72.
    in.overlay = {50, 60, 100, 50};
    in.target = {60, 70, 10, 10};
    const StepLayout out = lay_out(in);
    EXPECT_DOUBLE_EQ(out.panel.x, 62);
    EXPECT_DOUBLE_EQ(out.panel.y, 72);
}

TEST(StepLayoutArrow, ThreeFourFiveDirection) {
    // 1040 wide: the panel is 492 wide, clamped to x 12, centre 258; it hangs below the
    // target with its top at 178. The target centre (18, 498) is (-240, 320) away.
    StepLayoutInput in = base_input();
    in.overlay = {0, 0, 1040, 800};
    in.target = {0, 200, 36, 596};
    const StepLayout out = lay_out(in);
    ASSERT_DOUBLE_EQ(out.panel.x, 12);
    ASSERT_DOUBLE_EQ(out.panel.top(), 178);
    EXPECT_DOUBLE_EQ(out.shaft_start.x, 258);
    EXPECT_DOUBLE_EQ(out.shaft_start.y, 178);
    // Over its length of 400 the direction is (-0.6, 0.8). The tip stops 6 short of the target's
    // centre, at 18 + 3.6, and the shaft 22 short, at 18 + 13.2. The head's corners lie 8 to
    // either side of the shaft's end, so the left one is at 31.2 - 6.4 = 24.8.
    EXPECT_DOUBLE_EQ(out.tip.x, 21.6);
    EXPECT_DOUBLE_EQ(out.tip.y, 493.2);
    EXPECT_DOUBLE_EQ(out.shaft_end.x, 31.2);
    EXPECT_DOUBLE_EQ(out.shaft_end.y, 480.4);
    EXPECT_DOUBLE_EQ(out.head_left.x, 24.8);
    EXPECT_DOUBLE_EQ(out.head_left.y, 475.6);
    EXPECT_DOUBLE_EQ(out.head_right.x, 37.6);
    EXPECT_DOUBLE_EQ(out.head_right.y, 485.2);
}

TEST(StepLayoutArrow, StartOnTheTargetCentrePointsStraightUp) {
    // Flipped above and clamped to 708, the panel's top edge (788) is the target's centre.
    StepLayoutInput in = base_input();
    in.target = {400, 0, 100, 1576};
    const StepLayout out = lay_out(in);
    ASSERT_DOUBLE_EQ(out.panel.y, 708);
    // The shaft's start and the target coincide, and dividing by that length of 0 would give NaN.
    // The expected points are those of the direction (0, 1).
    EXPECT_NEAR(out.tip.x, 450, 1e-9);
    EXPECT_DOUBLE_EQ(out.tip.y, 788 - 6);
    EXPECT_DOUBLE_EQ(out.shaft_end.y, 788 - 22);
    EXPECT_NEAR(out.head_left.x, 450 - 8, 1e-9);
    EXPECT_NEAR(out.head_right.x, 450 + 8, 1e-9);
    EXPECT_DOUBLE_EQ(out.head_left.y, 788 - 22);
    EXPECT_DOUBLE_EQ(out.head_right.y, 788 - 22);
}

TEST(StepLayoutArrow, StartsOnTheAskedForEdgeEvenWhenFlipped) {
    StepLayoutInput in = base_input();
    in.target = {400, 30, 100, 40};  // "bottom" flips above: the shaft starts on the top edge
    StepLayout out = lay_out(in);
    // The flipped panel starts at 92, above a target that ends at 70, so this shaft leaves from
    // the far edge and crosses the panel.
    EXPECT_DOUBLE_EQ(out.shaft_start.y, out.panel.top());
    in.target = {400, 700, 100, 50};  // "top" flips below: it starts on the bottom edge
    in.side = PanelSide::Top;
    out = lay_out(in);
    EXPECT_DOUBLE_EQ(out.shaft_start.y, out.panel.y);
    EXPECT_DOUBLE_EQ(out.shaft_start.x, out.panel.x + out.panel.width / 2);
}

TEST(StepLayoutArrow, DensityScalesTheHead) {
    StepLayoutInput in = base_input();
    in.density = 2;
    in.target = {400, 400, 100, 50};  // straight below the panel's centre: the arrow points up
    const StepLayout out = lay_out(in);
    // The distances 6 and 22 and the head's width of 16 all double with the density.
    EXPECT_DOUBLE_EQ(out.tip.y, 425 - 12);
    EXPECT_DOUBLE_EQ(out.shaft_end.y, 425 - 44);
    EXPECT_NEAR(out.head_right.x - out.head_left.x, 32, 1e-9);
}

}  // namespace
}  // namespace quorv::core::tour
