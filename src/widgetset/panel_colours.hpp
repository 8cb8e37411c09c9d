#pragma once
// The drop-down colours a menu button or a spinner keeps for its panel: a surface colour and a
// border colour, applied to the current panel (`_dropdown`, if any) and to every panel or rebuild
// after it.
#include <pybind11/pybind11.h>

namespace quorv::widgetset {

namespace py = pybind11;

// The owner's attributes that hold the two pending colours.
struct PendingPanelColours {
    const char* surface;
    const char* border;
};

// The surface colour and its border derived for the theme; both are checked before anything is stored.
void set_themed_panel_colours(const py::object& owner, const PendingPanelColours& pending, const py::object& rgba,
                              const py::object& theme);

// The border colour alone; the pending surface colour stays.
void set_panel_border_colour(const py::object& owner, const PendingPanelColours& pending, const py::object& rgba);

// Paints `panel` with the pending colours that are set.
void apply_pending_panel_colours(const py::object& owner, const PendingPanelColours& pending, const py::object& panel);

}  // namespace quorv::widgetset
