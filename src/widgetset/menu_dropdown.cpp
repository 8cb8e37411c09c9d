// _MenuRow: a menu entry that copies its source button and fires the source's events;
// _MenuDropdown: the drop-down card holding one padded row per source button.
#include <cmath>

#include "toolkit/class_builder.hpp"
#include "toolkit/metrics.hpp"
#include "widgetset/glass_layers.hpp"
#include "widgetset/input_menu_selectors.hpp"
#include "widgetset/menu_press.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;

// create_card and place_card both use this table. The colour setters in build_panel spell
// _panel_bg_color and _panel_border_color out, so a rename has to cover them too.
const CardNames kMenuCard{"_panel_shadow_color", "_panel_shadow",       "_panel_bg_color",
                          "_panel_bg",           "_panel_border_color", "_panel_border"};

void init_row(py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
    // These six are taken out of kwargs, so the base constructor does not meet keywords that are
    // meant for the row alone.
    py::object source = pop_required(kwargs, "source_button", "_MenuRow");
    py::object width = pop_required(kwargs, "item_width", "_MenuRow");
    py::object height = pop_required(kwargs, "item_height", "_MenuRow");
    py::object text_color = pop_required(kwargs, "text_color", "_MenuRow");
    py::object background = pop_required(kwargs, "background_color", "_MenuRow");
    py::object font_size = pop_required(kwargs, "font_size", "_MenuRow");
    // The row fills these in itself further down, so a caller's value would be lost without
    // notice. font_size was popped above, so only the row's own argument of that name gets
    // through.
    for (const char* own : {"text", "image_source", "size_hint", "size", "color", "font_size", "pos_hint"}) {
        refuse_keyword(kwargs, own, "_MenuRow");
    }
    self.attr("_source") = source;
    // A snapshot: the row does not follow later changes of its source.
    kwargs["text"] = py::getattr(source, "text", py::str(""));
    kwargs["image_source"] = py::getattr(source, "image_source", py::str(""));
    // The defaults let a source lack any of the three attributes: the row then has no text, no
    // image and is enabled.
    py::object disabled = py::getattr(source, "disabled", py::bool_(false));
    kwargs["size_hint"] = py::make_tuple(py::none(), py::none());
    kwargs["size"] = py::make_tuple(width, height);
    kwargs["color"] = text_color;
    kwargs["font_size"] = font_size;
    kwargs["pos_hint"] = py::dict();
    super_init(self, kwargs);
    // These act on the finished button, so they follow the base constructor.
    self.attr("set_bg_color")(background);
    self.attr("disabled") = disabled;
    self.attr("corner_radius") = tk::dp(10);
    self.attr("disable_shadow")();
}

void release_row(py::object self) {
    show_menu_rest(self);
    py::object source = self.attr("_source");
    // Asked of the source now, unlike the row's own disabled state, which dates from its creation.
    // A source disabled while the menu is open fires nothing, yet the panel still closes.
    if (!py::bool_(py::getattr(source, "disabled", py::bool_(false)))) {
        // Both events are fired, in the order of a real click, so handlers bound to either one
        // run. They finish before the panel is dismissed.
        source.attr("dispatch")("on_press");
        source.attr("dispatch")("on_release");
    }
    py::object panel_class = module_global("_MenuDropdown");
    // The panel is not the direct parent: rebuild puts each row in a holder, and Kivy's drop-down
    // keeps its children in an inner container. Climbing until the class matches does not depend
    // on that depth.
    for (py::object up = self.attr("parent"); !up.is_none(); up = py::getattr(up, "parent", py::none())) {
        if (py::isinstance(up, panel_class)) {
            up.attr("dismiss")();
            return;
        }
    }
}

py::object build_row(const py::module_& m) {
    // The positional order declared below has to match the row_class call in rebuild, which passes
    // all six arguments without names.
    tk::ClassBuilder builder("_MenuRow", module_name(m), {m.attr("RoundedButtonImg")});
    builder
        .init_with_positional(
            {"source_button", "item_width", "item_height", "text_color", "background_color", "font_size"}, &init_row)
        .method("on_press", [](py::object self) { show_menu_press(self); })
        .method("on_release", &release_row);
    return builder.build();
}

void init_panel(py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
    py::object width = pop_required(kwargs, "item_width", "_MenuDropdown");
    self.attr("_item_width") = width;
    self.attr("_item_height") = pop_required(kwargs, "item_height", "_MenuDropdown");
    self.attr("_text_color") = pop_required(kwargs, "text_color", "_MenuDropdown");
    self.attr("_background_color") = pop_required(kwargs, "background_color", "_MenuDropdown");
    self.attr("_font_size") = pop_required(kwargs, "font_size", "_MenuDropdown");
    // With auto_width on, Kivy's drop-down would take the width of the widget it opens from and
    // override the one set next.
    kwargs["auto_width"] = false;
    // The extra 16 dp are the side paddings of 8 dp that rebuild gives each holder: at one pixel
    // per dp, items 200 wide need a panel of 216.
    kwargs["width"] = width.cast<double>() + tk::dp(16);
    // Taller content scrolls inside the panel.
    kwargs["max_height"] = tk::dp(400);
    super_init(self, kwargs);
    // The before canvas is drawn first, which keeps the card behind the rows.
    create_card(self, self.attr("canvas").attr("before"), kMenuCard, module_global("SHADOW_COLOR"),
                module_global("DROPDOWN_BG"), module_global("DROPDOWN_BORDER"),
                module_global("DROPDOWN_RADIUS").cast<double>(), tk::dp(1));
    py::object refresh = self.attr("_refresh_panel");
    // The card has no geometry yet; the first change of position or size places it, and later ones
    // keep it on the panel.
    bind_each(self, {{"pos", refresh}, {"size", refresh}});
}

void refresh_panel(py::object self, const py::args&) {
    // The shadow lies 4 dp to the right and 5 dp below, as y points up. The radius is looked up at
    // each refresh, so a changed global takes effect at the next one.
    place_card(self, kMenuCard, box_of(self), module_global("DROPDOWN_RADIUS").cast<double>(), tk::dp(4), tk::dp(-5));
}

// Replaces all rows, so calling it again does not double them. An empty list leaves an empty
// panel.
void rebuild(py::object self, const py::object& source_buttons) {
    self.attr("clear_widgets")();
    py::object row_class = module_global("_MenuRow");
    py::object box_class = module_global("BoxLayout");
    const double spacing = module_global("ITEM_SPACING").cast<double>();
    // Rounded down to keep the paddings whole: a spacing of 8 gives 4 above and 4 below, while 9
    // gives 4 and 4, with the odd pixel left in the holder's height.
    const double half = std::floor(spacing / 2);
    const double item_height = number_of(self, "_item_height");
    for (py::handle source : source_buttons) {
        py::object row = row_class(source, self.attr("_item_width"), self.attr("_item_height"),
                                   self.attr("_text_color"), self.attr("_background_color"), self.attr("_font_size"));
        // The fixed height adds the spacing to the item, so the gap between two rows is made of
        // the lower padding of one holder and the upper padding of the next.
        py::object holder = box_class(py::arg("size_hint_y") = py::none(), py::arg("height") = item_height + spacing,
                                      py::arg("padding") = numbers({tk::dp(8), half, tk::dp(8), half}));
        holder.attr("add_widget")(row);
        self.attr("add_widget")(holder);
    }
}

py::object build_panel(const py::module_& m) {
    tk::ClassBuilder builder("_MenuDropdown", module_name(m), {m.attr("DropDown")});
    builder
        .init_with_positional({"item_width", "item_height", "text_color", "background_color", "font_size"},
                              &init_panel)
        .method("_refresh_panel", &refresh_panel)
        .method("set_panel_bg",
                [](py::object self, const py::object& rgba) {
                    // Recolours the instruction that create_card stored, so the card changes in
                    // place and its geometry stays.
                    self.attr("_panel_bg_color").attr("rgba") = list_copy(rgba);
                },
                py::arg("self"), py::arg("rgba"))
        .method("set_panel_border",
                [](py::object self, const py::object& rgba) {
                    self.attr("_panel_border_color").attr("rgba") = list_copy(rgba);
                },
                py::arg("self"), py::arg("rgba"))
        .method("rebuild", &rebuild, py::arg("self"), py::arg("source_buttons"));
    return builder.build();
}

}  // namespace

// DropDown and RoundedButtonImg have to be in the module by now. The order of the two classes
// matters little, as they look each other up by name only when a row is released or a panel is
// filled.
void declare_menu_rows(py::module_& m) {
    m.attr("_MenuRow") = build_row(m);
    m.attr("_MenuDropdown") = build_panel(m);
}

}  // namespace quorv::widgetset
