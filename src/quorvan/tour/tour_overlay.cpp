// TourOverlay: the full-window layer of the tour. For one step it veils the window, frames the
// target, points at it and shows a panel with the step's message, Skip and Next (Done).
#include "quorvan/handler_guard.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/tour/overlay_drawing.hpp"
#include "quorvan/tour/tour.hpp"
#include "toolkit/class_builder.hpp"
#include "toolkit/metrics.hpp"

namespace quorv::quorvan::tour {

namespace {

// One row per button text: the key that _tr looks up, then its wording in each language.
struct ButtonText {
    const char* key;
    const char* eng;
    const char* chn;
};

constexpr ButtonText kButtonTexts[] = {
    {"next", "Next", "下一步"},
    {"done", "Done", "完成"},
    {"skip", "Skip", "跳过"},
};

constexpr double kButtonInterval = 0.3;  // a double tap advances once

// Turns the rows into a dictionary per language code, so strings["CHN"]["done"] is "完成". Each row
// fills both languages, so the fallback to English in translate finds the same keys.
py::dict button_strings() {
    py::dict eng;
    py::dict chn;
    for (const ButtonText& row : kButtonTexts) {
        eng[row.key] = py::str(row.eng);
        chn[row.key] = py::str(row.chn);
    }
    py::dict strings;
    strings["ENG"] = eng;
    strings["CHN"] = chn;
    return strings;
}

// The text of `key` in the overlay's language; English for an unknown language, the key
// itself for an unknown key.
py::object translate(const py::object& self, const py::object& key) {
    py::dict strings = self.attr("_strings");
    py::object language = self.attr("language");
    py::object table = strings.contains(language) ? strings[language] : strings["ENG"];
    // The key serves as its own default: with language "FR", "skip" gives "Skip" from the English
    // table, while "back" gives "back".
    return table.attr("get")(key, key);
}

// Goes through the object's _tr method, so an override in a Python subclass takes effect. The
// overlay's language and _strings must already be set.
py::object tr(const py::object& self, const char* key) { return self.attr("_tr")(key); }

py::object make_panel() {
    const double dp = toolkit::dp(1);
    // Without size hints the FloatLayout leaves the panel's size alone, and layout_panel decides
    // it. Kivy reads the padding as left, top, right, bottom, so the extra space lies under the
    // buttons.
    py::object panel = global("BoxLayout")(
        py::arg("orientation") = "vertical", py::arg("size_hint") = py::make_tuple(py::none(), py::none()),
        py::arg("padding") = py::make_tuple(4 * dp, 1 * dp, 4 * dp, 6 * dp), py::arg("spacing") = 2 * dp);
    return panel;
}

// A Kivy Color applies to the instructions added after it, so the order must stay fill color,
// fill, border color, border. In canvas.before they lie beneath the message and buttons. Both
// shapes start without a place and are kept on self so that the layout can move them along with
// the panel.
void add_panel_background(const py::object& self, const py::object& panel) {
    py::object color = import_name("kivy.graphics", "Color");
    py::object before = panel.attr("canvas").attr("before");
    py::list radius = self.attr("_radius");
    before.attr("add")(color(*py::tuple(self.attr("_bg_color"))));
    self.attr("_bg_rect") = import_name("kivy.graphics", "RoundedRectangle")(py::arg("radius") = radius);
    before.attr("add")(self.attr("_bg_rect"));
    before.attr("add")(color(*py::tuple(self.attr("_border_color"))));
    // Kivy's rounded_rectangle takes x, y, width and height followed by the corner radius. With a
    // _radius of [2] the list is [0, 0, 0, 0, 2], an empty outline until the panel is laid out.
    py::list outline;
    for (int i = 0; i < 4; ++i) outline.append(0);
    for (py::handle r : radius) outline.append(r);
    self.attr("_bg_border") =
        import_name("kivy.graphics", "Line")(py::arg("rounded_rectangle") = outline, py::arg("width") = 1);
    before.attr("add")(self.attr("_bg_border"));
}

py::object make_message_label(const py::object& self) {
    py::object msg = global("Label")(py::arg("text") = "", py::arg("size_hint") = py::make_tuple(py::none(), py::none()),
                                     py::arg("halign") = "left", py::arg("valign") = "top",
                                     py::arg("padding") = py::make_tuple(0, 0));
    msg.attr("line_height") = 0.9;
    // With no size hint nothing else fits the label to its text; _on_label_texture copies the
    // rendered size to the widget each time it changes.
    msg.attr("bind")(py::arg("texture_size") = self.attr("_on_label_texture"));
    return msg;
}

// Reads its wording through _tr, so init_overlay must set the language and the strings before it
// makes the buttons.
py::object make_button(const py::object& self, const char* key) {
    return global("RoundedButtonImg")(py::arg("text") = tr(self, key),
                                      py::arg("size_hint") = py::make_tuple(py::none(), py::none()),
                                      py::arg("size") = py::make_tuple(120, 44),
                                      py::arg("font_size") = screen_attr("font_size"));
}

void init_overlay(py::object self, py::dict kwargs, const toolkit::SuperInit& super_init) {
    // Taken out before super_init because language is not a declared Kivy property, and a widget's
    // constructor does not accept keywords it does not know.
    py::object language = toolkit::pop_keyword(kwargs, "language", py::str("ENG"));
    super_init(self, kwargs);
    self.attr("language") = language;
    self.attr("_strings") = button_strings();
    py::object panel = make_panel();
    self.attr("panel") = panel;
    self.attr("_bg_color") = py::make_tuple(0.12, 0.12, 0.12, 0.92);
    self.attr("_border_color") = py::make_tuple(1, 1, 1, 0.25);
    py::list radius;
    radius.append(toolkit::dp(2));
    self.attr("_radius") = radius;
    add_panel_background(self, panel);
    py::object msg = make_message_label(self);
    self.attr("msg") = msg;

    py::object btn_row = global("BoxLayout")(py::arg("size_hint") = py::make_tuple(py::none(), py::none()),
                                             py::arg("height") = 44, py::arg("spacing") = 10);
    py::object btn_skip = make_button(self, "skip");
    py::object btn_next = make_button(self, "next");
    self.attr("btn_skip") = btn_skip;
    self.attr("btn_next") = btn_next;
    btn_row.attr("add_widget")(btn_skip);
    // An empty label as a spacer. With the row's spacing of 10 on both sides of it, Skip and Next
    // start out 10 + 10 + 10 = 30 apart, which makes hitting the wrong one less likely.
    btn_row.attr("add_widget")(
        global("Label")(py::arg("size_hint") = py::make_tuple(py::none(), py::none()), py::arg("width") = 10));
    btn_row.attr("add_widget")(btn_next);
    panel.attr("add_widget")(msg);
    panel.attr("add_widget")(btn_row);
    self.attr("add_widget")(panel);

    // None until a controller calls set_callbacks. Until then a press does nothing, and end_tour
    // hides the overlay directly.
    self.attr("_on_next") = py::none();
    self.attr("_on_skip") = py::none();
    py::object debounce = global("bind_debounced_once");
    // The buttons are tied to the overlay's own handlers, which read the stored callback at each
    // press, so a new controller takes over without any rebinding.
    debounce(btn_skip, "on_release", self.attr("_handle_skip"), kButtonInterval);
    debounce(btn_next, "on_release", self.attr("_handle_next"), kButtonInterval);
    py::object redraw_method = self.attr("_redraw");
    // Bound last, since a redraw needs the panel, message and buttons built above. The property
    // name is a keyword of bind and varies here, hence the dictionary of one entry.
    // panel_location, pad and the button texts are not in this list, so changing them alone
    // redraws nothing.
    for (const char* name : {"pos", "size", "target_rect", "text", "visible"}) {
        py::dict binding;
        binding[name] = redraw_method;
        self.attr("bind")(**binding);
    }
    // Brings a new overlay into the hidden state; intercept_touches, for one, is true by default.
    self.attr("hide")();
}

void call_stored(const py::object& self, const char* slot, const char* what) {
    guarded(what, [&] {
        py::object callback = self.attr(slot);
        if (!callback.is_none()) callback();
    });
}

// The message is left as it is, because its wording comes from the step. show_step chooses between
// Next and Done again at every step.
void set_language(const py::object& self, const py::object& language) {
    self.attr("language") = language;
    self.attr("btn_skip").attr("text") = tr(self, "skip");
    self.attr("btn_next").attr("text") = tr(self, "next");
}

void on_label_texture(const py::object& self, const py::args&) {
    py::object msg = self.attr("msg");
    msg.attr("size") = msg.attr("texture_size");
}

// Undoes everything hide did and fills in the step. The rect must hold at least four values, x, y,
// width and height; the controller gives them in window coordinates.
void show_step(const py::object& self, const py::sequence& rect, const py::object& text, const py::object& is_last,
               const py::object& location) {
    py::object parent = self.attr("parent");
    const bool has_parent = !parent.is_none();
    // hide shrinks the overlay to nothing and moves it away, so size and place are restored at
    // every step. This also picks up a parent or window resized since the last one.
    self.attr("size") = has_parent ? parent.attr("size") : global("Window").attr("size");
    self.attr("pos") = has_parent ? parent.attr("pos") : py::make_tuple(0, 0);
    // A ListProperty accepts only a list, while the controller passes a tuple.
    py::list target;
    for (int i = 0; i < 4; ++i) target.append(rect[i]);
    self.attr("target_rect") = target;
    self.attr("text") = text;
    // An OptionProperty raises an error for a value outside its options, so a location such as
    // "left" becomes "bottom" here instead of breaking off the step.
    const bool known_side = location.equal(py::str("top")) || location.equal(py::str("bottom"));
    self.attr("panel_location") = known_side ? location : py::str("bottom");
    self.attr("btn_next").attr("text") = tr(self, py::bool_(is_last) ? "done" : "next");
    self.attr("visible") = true;
    self.attr("intercept_touches") = true;
    self.attr("opacity") = 1;
    self.attr("disabled") = false;
    // The bindings fire only when a bound property changes. A step with the same target and text
    // but another side or button text would otherwise keep the old layout.
    self.attr("_redraw")();
}

void hide(const py::object& self) {
    // Cleared before size and pos, whose changes call _redraw: with visible already false, those
    // calls only empty canvas.after instead of drawing the step again at the new place.
    self.attr("visible") = false;
    self.attr("intercept_touches") = false;
    self.attr("opacity") = 0;
    self.attr("disabled") = true;
    // Needed even though clearing visible triggers a redraw: when visible was already false, Kivy
    // reports no change and no redraw runs.
    self.attr("canvas").attr("after").attr("clear")();
    self.attr("size") = py::make_tuple(0, 0);
    self.attr("pos") = py::make_tuple(-10000, -10000);
    // The panel is placed by the step's layout alone: it goes off screen with the overlay.
    self.attr("panel").attr("pos") = self.attr("pos");
}

// A kept label's new text lays the shown panel out again.
void on_kept_visible(const py::object& self, const py::object&, const py::object& labels) {
    py::object redraw_method = self.attr("_redraw");
    // Kivy calls this method when kept_visible changes, and by then the property holds the new
    // labels; _kept_bound is what remembers the old ones. Without the unbinding, dropped labels
    // would go on causing redraws. Going from [a] to [b] unbinds a, binds b and leaves [b] here.
    // The first call finds the empty tuple set on the class.
    for (py::handle label : self.attr("_kept_bound")) label.attr("unbind")(py::arg("texture_size") = redraw_method);
    py::list bound;
    for (py::handle label : labels) {
        label.attr("bind")(py::arg("texture_size") = redraw_method);
        bound.append(label);
    }
    self.attr("_kept_bound") = bound;
    redraw_method();
}

// The last caller owns the buttons. on_next should be a bound method of the controller, which
// compares its __self__ with itself to learn whether it still drives this overlay; for a plain
// function that test fails and no step is displayed.
void set_callbacks(const py::object& self, const py::object& on_next, const py::object& on_skip) {
    self.attr("_on_next") = on_next;
    self.attr("_on_skip") = on_skip;
}

}  // namespace

void declare_tour_overlay(py::module_&) {
    toolkit::ClassBuilder builder("TourOverlay", kModuleName, {global("FloatLayout")});
    py::list no_target;
    for (int i = 0; i < 4; ++i) no_target.append(0);
    py::kwargs panel_options;
    // show_step checks against these same two names, so a further side has to be added in both
    // places.
    panel_options["options"] = py::make_tuple("top", "bottom");
    builder.attribute("target_rect", kivy_property("ListProperty", no_target))
        .attribute("text", kivy_property("StringProperty", py::str("")))
        .attribute("visible", kivy_property("BooleanProperty", py::bool_(false)))
        .attribute("intercept_touches", kivy_property("BooleanProperty", py::bool_(true)))
        .attribute("panel_location", kivy_property("OptionProperty", py::str("bottom"), panel_options))
        .attribute("pad", kivy_property("NumericProperty", py::int_(12)))
        // Labels whose text the panel leaves visible where it has room (the table's message).
        .attribute("kept_visible", kivy_property("ListProperty", py::list()))
        .attribute("_kept_bound", py::tuple())
        .init_with_positional({"language"}, &init_overlay)
        .method(
            "_handle_skip",
            [](const py::object& self, const py::object&, const py::args&, const py::kwargs&) {
                // The button instance and any further event arguments are dropped, since the
                // controller's skip takes nothing but itself.
                call_stored(self, "_on_skip", "Tour Skip");
            },
            py::arg("self"), py::arg("instance"))
        .method(
            "_handle_next",
            [](const py::object& self, const py::object&, const py::args&, const py::kwargs&) {
                // Serves Done as well, which is the same button with another text. On the last of
                // 13 steps the controller's index goes from 12 to 13, reaches the number of steps,
                // and the overlay is hidden.
                call_stored(self, "_on_next", "Tour Next");
            },
            py::arg("self"), py::arg("instance"))
        .method("set_language", &set_language, py::arg("self"), py::arg("language"))
        .method("_on_label_texture", &on_label_texture, py::arg("self"))
        .method("_tr", &translate, py::arg("self"), py::arg("key"))
        .method("show_step", &show_step, py::arg("self"), py::arg("rect"), py::arg("text"), py::kw_only(),
                py::arg("is_last") = false, py::arg("location") = "bottom")
        .method("hide", &hide, py::arg("self"))
        .method("on_kept_visible", &on_kept_visible, py::arg("self"), py::arg("instance"), py::arg("labels"))
        .method("set_callbacks", &set_callbacks, py::arg("self"), py::arg("on_next"), py::arg("on_skip"))
        .method("_layout_panel", &layout_panel, py::arg("self"))
        .method("_redraw", &redraw, py::arg("self"))
        .method(
            "on_touch_down", [](const py::object& self, const py::object& touch) { return on_touch_down(self, touch); },
            py::arg("self"), py::arg("touch"));
    bind_class(builder.build());
}

}  // namespace quorv::quorvan::tour
