/*
 * Keeps a drop-down's colours on its owner and paints them on the panel when there is one. The
 * setters store first, then paint the current _dropdown; with none, the stored colours wait until
 * apply_pending_panel_colours hands them to a panel.
 */
#include "widgetset/panel_colours.hpp"

#include "widgetset/colour_functions.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

void set_themed_panel_colours(const py::object& owner, const PendingPanelColours& pending, const py::object& rgba,
                              const py::object& theme) {
    // Both conversions come before the first store, so a colour that fails to convert leaves the
    // owner and the panel unchanged.
    py::list border = border_for_theme(rgba, theme);
    py::list colour = colour_list(four_components(rgba));
    owner.attr(pending.surface) = colour;
    owner.attr(pending.border) = border;
    py::object panel = owner.attr("_dropdown");
    if (panel.is_none()) return;
    panel.attr("set_panel_bg")(colour);
    panel.attr("set_panel_border")(border);
}

void set_panel_border_colour(const py::object& owner, const PendingPanelColours& pending, const py::object& rgba) {
    owner.attr(pending.border) = list_copy(rgba);
    py::object panel = owner.attr("_dropdown");
    if (!panel.is_none()) panel.attr("set_panel_border")(rgba);
}

void apply_pending_panel_colours(const py::object& owner, const PendingPanelColours& pending, const py::object& panel) {
    py::object surface = owner.attr(pending.surface);
    if (!surface.is_none()) panel.attr("set_panel_bg")(surface);
    py::object border = owner.attr(pending.border);
    if (!border.is_none()) panel.attr("set_panel_border")(border);
}

}  // namespace quorv::widgetset
