// _RoundedDropDown: the spinner's drop-down, drawing a rounded card behind its list that is
// made anew at every opening from the colours stored at that moment.
#include "toolkit/class_builder.hpp"
#include "toolkit/metrics.hpp"
#include "toolkit/ui_thread.hpp"
#include "widgetset/glass_layers.hpp"
#include "widgetset/input_menu_selectors.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;

// An opening runs the base drop-down's open and then _on_open, which builds the card in
// _init_canvas and schedules _refresh_panel to place it around the container. The same
// _refresh_panel follows later changes of the container's pos and size. The names here are the
// widget attributes that hold the card's instructions, while _bg_rgba and _border_rgba carry the
// colours from one opening to the next.
const CardNames kSpinnerCard{"_panel_shadow_color", "_panel_shadow_rect",  "_panel_bg_color",
                             "_panel_bg_rect",      "_panel_border_color", "_panel_border_line"};

bool has_card(const py::object& self) { return py::hasattr(self, kSpinnerCard.shadow); }

void init_panel(py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
    // A caller's own auto_width wins over this default. With false, the list keeps its own width
    // instead of taking that of the widget it opens from.
    kwargs.attr("setdefault")("auto_width", false);
    super_init(self, kwargs);
    self.attr("_bg_rgba") = list_copy(module_global("SP_PANEL_BG"));
    self.attr("_border_rgba") = list_copy(module_global("SP_PANEL_BORDER"));
    py::object refresh = self.attr("_refresh_panel");
    bind_each(self.attr("container"), {{"pos", refresh}, {"size", refresh}});
}

void init_canvas(py::object self) {
    py::object before = self.attr("container").attr("canvas").attr("before");
    // Drops the card of the previous opening, so that cards don't pile up. Anything else drawn in
    // the container's canvas.before goes with it.
    before.attr("clear")();
    create_card(self, before, kSpinnerCard, py::make_tuple(0, 0, 0, 0.5), self.attr("_bg_rgba"),
                self.attr("_border_rgba"), module_global("CORNER_RADIUS").cast<double>(),
                module_global("BORDER_WIDTH").cast<double>());
}

void refresh_panel(py::object self, const py::args&) {
    // The container can move or change size before the first opening, when there is no card to
    // place yet.
    if (!has_card(self)) return;
    const double offset = tk::dp(4);
    place_card(self, kSpinnerCard, box_of(self.attr("container")), module_global("CORNER_RADIUS").cast<double>(),
               offset, -offset);
}

// Stores a colour for the next opening and shows it at once on a card that exists.
void store_colour(const py::object& self, const char* field, const char* instruction, const py::object& rgba) {
    self.attr(field) = list_copy(rgba);
    if (py::hasattr(self, instruction)) self.attr(instruction).attr("rgba") = self.attr(field);
}

}  // namespace

void declare_rounded_dropdown(py::module_& m) {
    tk::ClassBuilder builder("_RoundedDropDown", module_name(m), {m.attr("DropDown")});
    auto cls = builder.class_slot();
    builder.init(&init_panel)
        // The toolkit's drop-down announces no opening, so every opening is caught here.
        .method("open",
                [cls](py::object self, const py::object& widget) {
                    // The slot is read at call time, after build() has made the class. The
                    // two-argument super is needed because a native function has no class body
                    // from which the short form could take the class.
                    py::module_::import("builtins").attr("super")(*cls, self).attr("open")(widget);
                    self.attr("_on_open")();
                },
                py::arg("self"), py::arg("widget"))
        .method("_on_open",
                [](py::object self, const py::args&) {
                    self.attr("_init_canvas")();
                    // Placing waits a tick, so the card takes the container's box as it stands
                    // after the opening rather than during it.
                    tk::schedule_once(self.attr("_refresh_panel"), 0.0);
                })
        .method("_init_canvas", &init_canvas)
        .method("_refresh_panel", &refresh_panel)
        .method("set_panel_bg",
                [](py::object self, const py::object& rgba) { store_colour(self, "_bg_rgba", "_panel_bg_color", rgba); },
                py::arg("self"), py::arg("rgba"))
        .method("set_panel_border",
                [](py::object self, const py::object& rgba) {
                    store_colour(self, "_border_rgba", "_panel_border_color", rgba);
                },
                py::arg("self"), py::arg("rgba"));
    m.attr("_RoundedDropDown") = builder.build();
}

}  // namespace quorv::widgetset
