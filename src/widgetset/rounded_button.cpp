/*
 * Builds a button class that draws its own rounded surface under an optional icon and a label.
 * Construction creates the canvas layers and the two children first and binds the handlers last,
 * because those handlers reach straight for the stored layers and children. Most changes then lead
 * to refresh, which places the layers for the flat or the glass look, lays out the content and
 * paints the surface colour. The label's texture size is bound to refresh as well, so laying out
 * the text can call the layout again, and a flag on the button stops that nesting while an icon is
 * shown.
 */
#include "widgetset/rounded_button.hpp"

#include <algorithm>

#include "toolkit/metrics.hpp"
#include "widgetset/declarations.hpp"
#include "widgetset/glass_layers.hpp"
#include "widgetset/widget_support.hpp"
#include "widgetset/word_fitting.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;

// A source of blanks only counts as no image: "  " is truthy but strips to "". The truth test
// comes first, so None never reaches strip.
bool has_image(const py::handle& self) {
    py::object source = self.attr("image_source");
    return py::bool_(source) && py::bool_(source.attr("strip")());
}

// Without an image the label takes the whole button and centres its text itself. With one, the
// text is measured first, and icon, gap and text are then placed as one centred group.
void layout_content(py::object self) {
    py::object img = self.attr("img");
    py::object lbl = self.attr("lbl");
    const double font_size = number_of(self, "font_size");
    if (!has_image(self)) {
        // The text wraps at the button's width; a word wider than that is drawn smaller, never cut.
        lbl.attr("font_size") = word_fitting_font_size(lbl, font_size, wrapping_width(lbl, number_of(self, "width")));
        // The icon stays a child and is only made invisible and empty, so that a later
        // image_source needs no new widget: the other branch gives it back its opacity and size.
        img.attr("opacity") = 0;
        img.attr("size") = py::make_tuple(0, 0);
        lbl.attr("pos") = self.attr("pos");
        lbl.attr("size") = self.attr("size");
        lbl.attr("text_size") = self.attr("size");
        lbl.attr("halign") = "center";
        lbl.attr("valign") = "middle";
        return;
    }
    // Measuring the text changes the label's texture size, which lays the button out again:
    // that nested call is skipped.
    if (py::bool_(self.attr("_laying_out"))) return;
    self.attr("_laying_out") = true;
    // Clears the flag however the function is left, an exception from Python included; a flag left
    // true would make every later layout with an image return early. The destructor swallows a
    // Python error because one escaping from it would end the process.
    struct Reset {
        py::object button;
        ~Reset() {
            try {
                button.attr("_laying_out") = false;
            } catch (py::error_already_set&) {
            }
        }
    } reset{self};
    // An earlier layout may have shrunk the font to fit, so measuring starts again from the
    // button's own font size.
    lbl.attr("font_size") = font_size;
    // Measure the text at its natural size, not in the box of the previous layout.
    lbl.attr("text_size") = py::make_tuple(py::none(), py::none());
    // Label normally renders its texture later, on the clock. Rendering now makes the texture_size
    // read next belong to the current text and font.
    lbl.attr("texture_update")();
    py::object texture_size = lbl.attr("texture_size");
    double text_w = item(texture_size, 0);
    double text_h = item(texture_size, 1);
    // With an empty text there is no gap, and the shrinking and wrapping below, which need a
    // spacing above 0, are skipped.
    const double spacing = py::bool_(lbl.attr("text")) ? number_of(self, "image_text_spacing") : 0.0;
    // A square scaled to the height, or to the width on a button taller than wide; beside a
    // text the group keeps inside the width: the icon shrinks (not below one text line) and
    // the text wraps where it must.
    const double room = std::max(0.0, number_of(self, "width") - spacing);
    // With a factor of 0.8, a button 180 by 52 gets an icon of 41.6, and one 40 by 100 an icon of
    // 32.
    const double side = std::min(number_of(self, "height"), number_of(self, "width"));
    double img_h = std::min(side * number_of(self, "image_size_factor"), room);
    // `room` already has one spacing taken off the width, so the group as a whole stays that much
    // narrower than the button. At width 180 and spacing 12 the room is 168: an icon of 41.6 with
    // a text of 100 takes 153.6 and is left alone.
    if (spacing > 0 && img_h + spacing + text_w > room) {
        // The icon gives way before the text does. With room 168, spacing 12 and a text 130 wide
        // and 17 high, the icon shrinks from 41.6 to 26 and the text still fits. A text of 150
        // would leave the icon 6, so it stops at 17 and the text gets 139, which makes it wrap.
        img_h = std::max(std::min(img_h, room - spacing - text_w), std::min(img_h, text_h));
        const double text_room = std::max(0.0, room - img_h - spacing);
        if (text_w > text_room) {
            lbl.attr("font_size") = word_fitting_font_size(lbl, font_size, wrapping_width(lbl, text_room));
            // A width with no height lets the text wrap to as many lines as it needs. The texture
            // is rendered again because wrapping changes both of its measures, and the height is
            // needed for centring.
            lbl.attr("text_size") = py::make_tuple(text_room, py::none());
            lbl.attr("texture_update")();
            texture_size = lbl.attr("texture_size");
            text_w = std::min(item(texture_size, 0), text_room);
            text_h = item(texture_size, 1);
        }
    }
    const double img_w = img_h;
    // Centres the group, not the text alone: with center_x 90, an icon of 41.6, a gap of 12 and a
    // text of 100, the icon starts at 13.2 and the text at 66.8.
    const double start_x = number_of(self, "center_x") - (img_w + spacing + text_w) / 2;
    const double center_y = number_of(self, "center_y");
    img.attr("opacity") = 1;
    img.attr("size") = py::make_tuple(img_w, img_h);
    img.attr("pos") = py::make_tuple(start_x, center_y - img_h / 2);
    lbl.attr("size") = py::make_tuple(text_w, text_h);
    lbl.attr("text_size") = py::make_tuple(text_w, text_h);
    lbl.attr("halign") = "center";
    lbl.attr("valign") = "middle";
    lbl.attr("pos") = py::make_tuple(start_x + img_w + spacing, center_y - text_h / 2);
}

// The surface colour of the moment: resting, disabled, or the flat disabled forms.
py::list surface_colour(const py::handle& self) {
    const bool disabled = py::bool_(self.attr("disabled"));
    if (!disabled) return list_copy(self.attr("bg_color_value"));
    if (!py::bool_(self.attr("flat_bg"))) return list_copy(module_global("BTN_DISABLED"));
    py::object flat_colour = self.attr("flat_disabled_color");
    // None and an empty colour both fall through to the faded form below.
    if (py::bool_(flat_colour)) return list_copy(flat_colour);
    py::object flat_alpha = self.attr("flat_bg_alpha");
    py::object value = self.attr("bg_color_value");
    py::list faded;
    for (int k = 0; k < 3; ++k) faded.append(item(value, k));
    // Keeps the red, green and blue of the resting colour and replaces its alpha: [0.2, 0.4, 0.6,
    // 1] becomes [0.2, 0.4, 0.6, 0.1] when no flat alpha is set. An alpha of 0 counts as not set.
    faded.append(py::bool_(flat_alpha) ? flat_alpha.cast<double>() : 0.1);
    return faded;
}

// init_button binds no handler to bg_color_value, so on_accent and set_bg_color call this
// themselves after changing it.
void apply_bg(py::object self) { self.attr("bg_color_instr").attr("rgba") = surface_colour(self); }

// Brings layers, content and colour in line with the current properties. It starts from those
// properties each time, so it can be called repeatedly and from any handler.
void refresh(py::object self, const py::args&) {
    const double r = number_of(self, "corner_radius");
    const Box box = box_of(self);
    py::object shadow_rect = self.attr("shadow_rect");
    if (py::bool_(self.attr("flat_bg"))) {
        // The flat look keeps the same instructions and hides the unwanted ones through their
        // alpha, leaving only the background rectangle to be placed. Nothing is removed from the
        // canvas, so flat_bg can be switched while the button lives.
        set_alpha(self.attr("shadow_color_instr"), 0);
        shadow_rect.attr("size") = py::make_tuple(0, 0);
        set_alpha(self.attr("shimmer_color_instr"), 0);
        set_alpha(self.attr("border_color_instr"), 0);
        py::object bg_rect = self.attr("bg_rect");
        bg_rect.attr("pos") = self.attr("pos");
        bg_rect.attr("size") = self.attr("size");
        bg_rect.attr("radius") = numbers({r});
        layout_content(self);
        apply_bg(self);
        return;
    }
    const bool shadow = py::bool_(self.attr("shadow_enabled"));
    if (shadow) {
        // The alpha is taken from the palette again because the flat look or a disabled shadow may
        // have set it to 0.
        set_alpha(self.attr("shadow_color_instr"), alpha_of(module_global("SHADOW_COLOR")));
    } else {
        shadow_rect.attr("size") = py::make_tuple(0, 0);
        set_alpha(self.attr("shadow_color_instr"), 0);
    }
    const GlassLayers layers{shadow_rect, self.attr("bg_rect"), self.attr("shimmer_rect"), self.attr("border_line")};
    // The strip height is 0.3 of the button's height, the share create_layers uses, but at least
    // one dp: a height of 52 gives 15.6.
    place_glass(layers, box, r, std::max(tk::dp(1), box.h * 0.3), shadow);
    layout_content(self);
    apply_bg(self);
}

// The order of adding is the order of drawing: shadow, surface, shimmer, border, each right after
// the Color that tints it. On canvas.before they all lie beneath the icon and the label. Needs the
// properties that super_init sets up, and must run before refresh, which uses what is stored here.
void create_layers(const py::object& self) {
    py::object canvas = self.attr("canvas").attr("before");
    py::object color = import_name("kivy.graphics", "Color");
    py::object rounded = import_name("kivy.graphics", "RoundedRectangle");
    const double r = number_of(self, "corner_radius");
    const Box box = box_of(self);
    const double w = box.w;
    const double h = box.h;
    const double s = 0.3 * h;
    self.attr("shadow_color_instr") = add_to(canvas, color(py::arg("rgba") = module_global("SHADOW_COLOR")));
    self.attr("shadow_rect") = add_to(canvas, rounded(py::arg("pos") = shadow_pos(box),
                                                      py::arg("size") = py::make_tuple(w, h),
                                                      py::arg("radius") = numbers({r})));
    self.attr("bg_color_instr") = add_to(canvas, color(py::arg("rgba") = self.attr("bg_color_value")));
    self.attr("bg_rect") = add_to(canvas, rounded(py::arg("pos") = self.attr("pos"), py::arg("size") = py::make_tuple(w, h),
                                                  py::arg("radius") = numbers({r})));
    self.attr("shimmer_color_instr") = add_to(canvas, color(py::arg("rgba") = module_global("HIGHLIGHT_A")));
    // The shimmer covers the top 0.3 of the button: at height 52 it is 15.6 high and starts 36.4
    // above the bottom edge.
    self.attr("shimmer_rect") =
        add_to(canvas, rounded(py::arg("pos") = py::make_tuple(number_of(self, "x"), number_of(self, "y") + h - s),
                               py::arg("size") = py::make_tuple(w, s), py::arg("radius") = numbers({r})));
    self.attr("border_color_instr") = add_to(canvas, color(py::arg("rgba") = module_global("BORDER_COLOR")));
    self.attr("border_line") = add_to(canvas, import_name("kivy.graphics", "Line")(
                                                  py::arg("rounded_rectangle") = border_shape(box, r),
                                                  py::arg("width") = module_global("BORDER_WIDTH")));
}

// Both children get no size hint, so that the FloatLayout leaves their size to layout_content.
void create_children(const py::object& self, const py::object& text, const py::object& bold) {
    py::object none = py::none();
    py::object img = import_name("kivy.uix.image", "Image")(
        py::arg("source") = self.attr("image_source"), py::arg("fit_mode") = "contain",
        py::arg("size_hint") = py::make_tuple(none, none));
    // disabled_color equals the normal colour, so the label does not dim by itself when the button
    // is disabled; the surface shows that state instead.
    py::object lbl = import_name("kivy.uix.label", "Label")(
        py::arg("text") = text, py::arg("color") = list_copy(self.attr("text_color")),
        py::arg("disabled_color") = list_copy(self.attr("text_color")), py::arg("font_size") = self.attr("font_size"),
        py::arg("bold") = bold, py::arg("halign") = "center", py::arg("valign") = "middle",
        py::arg("size_hint") = py::make_tuple(none, none));
    self.attr("img") = img;
    self.attr("lbl") = lbl;
    self.attr("add_widget")(img);
    self.attr("add_widget")(lbl);
}

// The keywords taken out first are not for the base classes. The text and color accessors in
// particular forward to `lbl`, which does not exist until create_children has run.
void init_button(py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
    py::object text = tk::pop_keyword(kwargs, "text", py::str(""));
    py::object image_source = tk::pop_keyword(kwargs, "image_source", py::str(""));
    py::object color = tk::pop_keyword(kwargs, "color", py::none());
    if (color.is_none()) color = list_copy(module_global("TEXT_PRIMARY"));
    py::object bold = tk::pop_keyword(kwargs, "bold", py::bool_(true));
    py::object flat_bg = tk::pop_keyword(kwargs, "flat_bg", py::bool_(false));
    py::object flat_bg_alpha = tk::pop_keyword(kwargs, "flat_bg_alpha", py::none());
    py::object flat_disabled_color = tk::pop_keyword(kwargs, "flat_disabled_color", py::none());

    super_init(self, kwargs);
    // Set before the layers and children are made, because create_children reads image_source and
    // text_color, and before the binding, so that no handler runs on a half-built button.
    self.attr("image_source") = image_source;
    self.attr("text_color") = list_copy(color);
    self.attr("flat_bg") = flat_bg;
    self.attr("flat_bg_alpha") = flat_bg_alpha;
    self.attr("flat_disabled_color") = flat_disabled_color;
    self.attr("_custom_bg") = py::none();
    self.attr("_laying_out") = false;

    py::object none = py::none();
    if (!kwargs.contains("size_hint")) self.attr("size_hint") = py::make_tuple(none, none);
    // The default size applies only when the caller gave no size and neither direction has a size
    // hint. With a hint such as (1, None) the size is left as it is.
    if (!kwargs.contains("size") && py::tuple(self.attr("size_hint")).equal(py::make_tuple(none, none))) {
        self.attr("size") = py::make_tuple(tk::dp(180), tk::dp(52));
    }
    // By default a parent that honours pos_hint centres the button and overrides its pos. A caller
    // who wants to place it by pos passes a pos_hint of its own, an empty one included.
    if (!kwargs.contains("pos_hint")) {
        py::dict centred;
        centred["center_x"] = 0.5;
        centred["center_y"] = 0.5;
        self.attr("pos_hint") = centred;
    }

    create_layers(self);
    create_children(self, text, bold);

    py::object refresh_handler = self.attr("_refresh");
    bind_each(self, {{"pos", refresh_handler},
                     {"size", refresh_handler},
                     {"corner_radius", refresh_handler},
                     {"disabled", self.attr("_on_disabled")},
                     {"image_source", self.attr("_on_image_source")},
                     {"font_size", self.attr("_on_font_size")},
                     {"use_accent", self.attr("_on_accent")},
                     {"shadow_enabled", self.attr("_on_shadow_enabled")},
                     {"flat_bg", refresh_handler}});
    // A changed text or font alters the size of the rendered texture, and the icon and text must
    // then be centred anew.
    bind_each(self.attr("lbl"), {{"texture_size", refresh_handler}});
    schedule_method(self, "_refresh");
}

// Switching the accent on forgets a custom colour, so switching it off later gives BTN_DEFAULT. A
// colour set by set_bg_color while the accent is on is remembered in _custom_bg and stays when the
// accent goes off.
void on_accent(py::object self, const py::args&) {
    if (py::bool_(self.attr("use_accent"))) {
        self.attr("_custom_bg") = py::none();
        self.attr("bg_color_value") = list_copy(module_global("BTN_ACCENT"));
    } else if (!py::bool_(self.attr("_custom_bg"))) {
        self.attr("bg_color_value") = list_copy(module_global("BTN_DEFAULT"));
    }
    apply_bg(self);
}

// _custom_bg is what tells on_accent that the colour was chosen by a caller and must not be
// replaced by the default.
void set_bg_color(py::object self, const py::object& rgba) {
    self.attr("bg_color_value") = list_copy(rgba);
    self.attr("_custom_bg") = list_copy(rgba);
    apply_bg(self);
}

// text_color has no handler bound in init_button, so the label is updated here, its disabled
// colour included. The color accessor, by contrast, changes the label's normal colour only.
void set_text_color(py::object self, const py::object& rgba) {
    py::list colour = list_copy(rgba);
    self.attr("text_color") = colour;
    py::object lbl = self.attr("lbl");
    lbl.attr("color") = colour;
    lbl.attr("disabled_color") = colour;
}

py::object list_property_of(py::module_& m, const char* palette_name) {
    return property("ListProperty", list_copy(m.attr(palette_name)));
}

}  // namespace

// `m` must already hold the two base classes, CORNER_RADIUS and the palette names, since they are
// read here. The dp defaults are also worked out once, at declaration, whereas the default size in
// init_button is computed for each button.
void declare_rounded_button(py::module_& m) {
    tk::ClassBuilder builder("RoundedButtonImg", "QuorvCode.widgetset", {m.attr("ButtonBehavior"), m.attr("FloatLayout")});
    builder.attribute("scale", property("NumericProperty", py::float_(1.0)))
        .attribute("corner_radius", property("NumericProperty", m.attr("CORNER_RADIUS")))
        .attribute("font_size", property("NumericProperty", py::float_(tk::dp(13))))
        .attribute("text_color", list_property_of(m, "TEXT_PRIMARY"))
        .attribute("bg_color_value", list_property_of(m, "BTN_DEFAULT"))
        .attribute("image_source", property("StringProperty", py::str("")))
        .attribute("image_text_spacing", property("NumericProperty", py::float_(tk::dp(12))))
        .attribute("image_size_factor", property("NumericProperty", py::float_(0.8)))
        .attribute("use_accent", property("BooleanProperty", py::bool_(false)))
        .attribute("shadow_enabled", property("BooleanProperty", py::bool_(true)))
        .attribute("flat_bg", property("BooleanProperty", py::bool_(false)))
        .attribute("_press_anim", py::none())
        .init(&init_button)
        .accessor("text", [](py::object self) { return self.attr("lbl").attr("text"); },
                  [](py::object self, py::object value) {
                      // The label holds the only copy of the text, so this works only once
                      // create_children has run.
                      self.attr("lbl").attr("text") = value;
                      schedule_method(self, "_refresh");
                  })
        .accessor("color", [](py::object self) { return self.attr("lbl").attr("color"); },
                  [](py::object self, py::object value) { self.attr("lbl").attr("color") = value; })
        .method("set_bg_color", &set_bg_color, py::arg("self"), py::arg("rgba"))
        .method("set_text_color", &set_text_color, py::arg("self"), py::arg("rgba"))
        .method("disable_shadow", [](py::object self) { self.attr("shadow_enabled") = false; })
        .method("enable_shadow", [](py::object self) { self.attr("shadow_enabled") = true; })
        .method("_refresh", &refresh)
        .method("_layout_content", &layout_content)
        .method("_apply_bg", &apply_bg)
        .method("_on_image_source",
                [](py::object self, const py::args&) {
                    // Refreshes at once because gaining or losing an image switches layout_content
                    // to its other branch.
                    self.attr("img").attr("source") = self.attr("image_source");
                    refresh(self, py::args());
                })
        .method("_on_font_size",
                [](py::object self, const py::args&) {
                    // This is only the wished size: the scheduled refresh may shrink it again to
                    // fit the width.
                    self.attr("lbl").attr("font_size") = self.attr("font_size");
                    schedule_method(self, "_refresh");
                })
        .method("_on_accent", &on_accent)
        .method("_on_shadow_enabled", [](py::object self, const py::args&) { refresh(self, py::args()); });
    // Works on the builder, so it has to come before build() makes the class.
    add_button_states(builder);
    m.attr("RoundedButtonImg") = builder.build();
}

}  // namespace quorv::widgetset
