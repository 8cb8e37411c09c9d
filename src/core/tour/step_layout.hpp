#pragma once
// Where the tour puts its text panel for one step, and the arrow from the panel to the target.
//
// All values are in the overlay's pixels, origin at the lower left; lengths written dp(n) are
// n * density. Nothing is rounded.
#include <functional>
#include <vector>

namespace quorv::core::tour {

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    [[nodiscard]] double right() const { return x + width; }
    [[nodiscard]] double top() const { return y + height; }
};

struct Point {
    double x = 0;
    double y = 0;
};

// The side of the target the panel is asked for; it flips when there is no room there.
enum class PanelSide { Bottom, Top };

struct StepLayoutInput {
    Rect overlay;
    Rect target;
    double pad = 12;        // margin, raw pixels
    double font_size = 0;   // the table's font size F
    double density = 1;     // pixels per dp
    PanelSide side = PanelSide::Bottom;
    // What the panel leaves visible where the overlay has room (the table's message line): a
    // panel that would cover one moves on, away from its target, past it.
    std::vector<Rect> kept_visible;
    // The height of the Skip and Next texts drawn at F: a button is never lower than its text,
    // which would be cut.
    double button_text_h = 0;
};

struct StepLayout {
    double avail_w = 0;
    double panel_w = 0;
    double inner_w = 0;  // the message's wrapping width
    double label_h = 0;  // the message's height
    double btn_w = 0;
    double btn_h = 0;
    double spacing = 0;
    double panel_h = 0;
    Rect panel;
    // The arrow: a shaft from the panel's edge and a head whose tip stops short of the target centre.
    Point shaft_start;
    Point shaft_end;
    Point tip;
    Point head_left;
    Point head_right;
};

// Renders the message wrapped at `inner_w` and returns the height of its rendered text.
using MeasureText = std::function<double(double inner_w)>;

StepLayout layout_step(const StepLayoutInput& in, const MeasureText& measure_text);

}  // namespace quorv::core::tour
