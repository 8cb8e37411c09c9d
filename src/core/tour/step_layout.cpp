/*
 * Works out one tour step's panel size, its place beside the target and the arrow between them.
 * layout_step settles the widths first, because the message's height depends on the wrapping width
 * and the panel's height on the message. place_panel then needs the finished size, and draw_arrow
 * the finished panel. Nothing is kept between calls.
 */
#include "core/tour/step_layout.hpp"

#include <algorithm>
#include <cmath>

namespace quorv::core::tour {

namespace {

// The larger of `low` and the smaller of `value` and `high`: the lower bound wins when the
// range is empty.
double clamp_low_wins(double value, double low, double high) { return std::max(low, std::min(value, high)); }

// Strict comparisons: rectangles that merely share an edge do not overlap.
bool overlaps(const Rect& a, const Rect& b) {
    return std::min(a.right(), b.right()) > std::max(a.x, b.x) && std::min(a.top(), b.top()) > std::max(a.y, b.y);
}

// The panel's height moved past every kept rectangle it covers, on its side of the target; the
// height it had when that leaves the overlay.
double clear_of_kept(const StepLayoutInput& in, const Rect& panel, double lowest, double highest) {
    // Judged from where the panel stands, not from in.side, since place_panel may have flipped it.
    const bool above = panel.y + panel.height / 2 > in.target.y + in.target.height / 2;
    Rect moved = panel;
    // Each pass moves past at least one rectangle, so as many passes as rectangles do.
    for (std::size_t pass = 0; pass < in.kept_visible.size(); ++pass) {
        bool clear = true;
        for (const Rect& kept : in.kept_visible) {
            if (!overlaps(moved, kept)) continue;
            clear = false;
            // With pad 12 and a kept rectangle from y 300 to 340, a panel above the target moves
            // to 352, and one of height 100 below it to 188.
            moved.y = above ? kept.top() + in.pad : kept.y - in.pad - moved.height;
        }
        if (clear) break;
        if (moved.y < lowest || moved.y > highest) return panel.y;
    }
    // The last move may have ended on a rectangle that was checked before it.
    for (const Rect& kept : in.kept_visible) {
        if (overlaps(moved, kept)) return panel.y;
    }
    return moved.y;
}

void place_panel(const StepLayoutInput& in, StepLayout& out) {
    const double dp = in.density;
    const Rect& t = in.target;
    const Rect& o = in.overlay;
    const double target_cx = t.x + t.width / 2;
    const double px = clamp_low_wins(target_cx - out.panel_w / 2, o.x + in.pad, o.right() - out.panel_w - in.pad);

    // y grows upwards, so a panel below the target also subtracts its own height: target at 300,
    // height 100, pad 12 and density 1 give 178.
    const double bottom_y = t.y - out.panel_h - in.pad - 10 * dp;
    const double top_y = t.y + t.height + in.pad + 10 * dp;
    const double highest = o.top() - out.panel_h - in.pad;
    const double bottom_y_clamped = clamp_low_wins(bottom_y, o.y + in.pad, highest);
    const double top_y_clamped = clamp_low_wins(top_y, o.y + in.pad, highest);
    double py = 0;
    if (in.side == PanelSide::Top) {
        // The unclamped height decides the flip; the clamped one is used, so the panel keeps its
        // margin even when neither side has room.
        py = top_y > highest ? bottom_y_clamped : top_y_clamped;
    } else {
        py = bottom_y < o.y + in.pad ? top_y_clamped : bottom_y_clamped;
    }
    py = clear_of_kept(in, {px, py, out.panel_w, out.panel_h}, o.y + in.pad, highest);
    out.panel = {px, py, out.panel_w, out.panel_h};
}

// The arrow starts on the panel edge facing the asked-for side, whichever side the panel took.
void draw_arrow(const StepLayoutInput& in, StepLayout& out) {
    const double dp = in.density;
    const Rect& p = out.panel;
    const double sx = p.x + p.width / 2;
    const double sy = in.side == PanelSide::Top ? p.y : p.top();
    const double tx = in.target.x + in.target.width / 2;
    const double ty = in.target.y + in.target.height / 2;
    const double dx = tx - sx;
    const double dy = ty - sy;
    const double length = std::sqrt(dx * dx + dy * dy);
    double ux = 0.0;
    double uy = 1.0;
    // A start on the target's centre has no direction; the arrow then points straight up instead
    // of dividing by zero.
    if (length >= 0.0001) {
        ux = dx / length;
        uy = dy / length;
    }
    const double head_len = 16 * dp;
    const double tip_backoff = 6 * dp;
    const double head_half_w = 8 * dp;
    out.shaft_start = {sx, sy};
    out.tip = {tx - ux * tip_backoff, ty - uy * tip_backoff};
    out.shaft_end = {out.tip.x - ux * head_len, out.tip.y - uy * head_len};
    // The direction turned by a quarter, which puts the head's corners 8 dp to either side of the
    // shaft.
    const double perp_x = -uy;
    const double perp_y = ux;
    out.head_left = {out.shaft_end.x + perp_x * head_half_w, out.shaft_end.y + perp_y * head_half_w};
    out.head_right = {out.shaft_end.x - perp_x * head_half_w, out.shaft_end.y - perp_y * head_half_w};
}

}  // namespace

StepLayout layout_step(const StepLayoutInput& in, const MeasureText& measure_text) {
    const double dp = in.density;
    const double f = in.font_size;
    const Rect& o = in.overlay;
    StepLayout out;
    out.avail_w = std::max(0.6 * o.width - 2 * in.pad, 40 * dp);
    // The 100 dp minimum gives way to avail_w: an available 40 dp gives a panel of 40 dp.
    out.panel_w = std::min(out.avail_w, std::max(0.82 * out.avail_w, 100 * dp));
    out.inner_w = std::max(out.panel_w - 4 * dp, 2 * dp);
    out.label_h = std::max(measure_text(out.inner_w), 2 * f);
    // Between F and 1.2 F, following the overlay's height, unless the button's text is taller.
    out.btn_h = std::max(std::min(1.2 * f, std::max(f, 0.06 * o.height)), in.button_text_h);
    out.btn_w = std::min(4 * f, std::max(2 * f, 0.26 * out.panel_w));
    const double top_pad = 4 * dp;
    const double bottom_pad = 8 * dp;
    out.spacing = std::min(4 * dp, std::max(2 * dp, 0.012 * o.height));
    out.panel_h = top_pad + out.label_h + out.spacing + out.btn_h + bottom_pad;
    place_panel(in, out);
    draw_arrow(in, out);
    return out;
}

}  // namespace quorv::core::tour
