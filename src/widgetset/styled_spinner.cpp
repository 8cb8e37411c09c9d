// StyledSpinner: a rounded button showing the selected value that opens a rounded drop-down
// with one row per choice; releases of the button closer than touch_min_interval are ignored.
#include "toolkit/callbacks.hpp"
#include "toolkit/class_builder.hpp"
#include "toolkit/metrics.hpp"
#include "toolkit/ui_thread.hpp"
#include "widgetset/class_declaration.hpp"
#include "widgetset/colour_functions.hpp"
#include "widgetset/input_menu_selectors.hpp"
#include "widgetset/panel_colours.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;

const PendingPanelColours kPending{"_pending_panel_bg", "_pending_panel_border"};

// None passes through because list_copy would raise on it. A real colour is copied, so a caller's
// later change to their list does not reach the spinner.
py::object copy_or_none(const py::object& colour) { return colour.is_none() ? colour : list_copy(colour); }

// Takes out the spinner's own keywords first, so the base constructor sees only what is left.
// After that come plain state, then the button and the panel, and last the bindings whose handlers
// use both.
void init_spinner(py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
    py::object values = tk::pop_keyword(kwargs, "values", py::list());
    py::object text = tk::pop_keyword(kwargs, "text", py::str(""));
    py::object dropdown_height = tk::pop_keyword(kwargs, "dropdown_height", py::float_(tk::dp(48)));
    py::object dropdown_font_size = tk::pop_keyword(kwargs, "dropdown_font_size", py::float_(tk::dp(13)));
    py::object selected_font_size = tk::pop_keyword(kwargs, "selected_font_size", py::float_(tk::dp(13)));
    py::object callback = tk::pop_keyword(kwargs, "on_select_callback", py::none());
    py::object interval = tk::pop_keyword(kwargs, "touch_min_interval", py::float_(0.15));
    py::object item_bg = tk::pop_keyword(kwargs, "item_bg_color", py::none());
    py::object text_color = tk::pop_keyword(kwargs, "text_color", py::none());
    // With a size_hint of None, parent layouts leave the size alone and the default of 200 by 52
    // dp holds. A caller's own size_hint or size wins.
    kwargs.attr("setdefault")("size_hint", py::make_tuple(py::none(), py::none()));
    kwargs.attr("setdefault")("size", py::make_tuple(tk::dp(200), tk::dp(52)));
    super_init(self, kwargs);

    self.attr("values") = values;
    // An empty text falls back to the first value: ["A", "B"] starts on "A", an empty list on "".
    // A given text is taken as it is, even when values does not contain it.
    if (py::bool_(text)) {
        self.attr("text") = text;
    } else {
        self.attr("text") = py::len(values) > 0 ? py::object(values[py::int_(0)]) : py::str("");
    }
    self.attr("dropdown_height") = dropdown_height;
    self.attr("dropdown_font_size") = dropdown_font_size;
    self.attr("selected_font_size") = selected_font_size;
    self.attr("touch_min_interval") = interval;
    self.attr("_on_select_callback") = callback;
    self.attr("_dropdown_open") = false;
    self.attr("item_bg_color") = copy_or_none(item_bg);
    self.attr("text_color") = list_copy(text_color.is_none() ? module_global("TEXT_PRIMARY") : text_color);
    self.attr("_pending_panel_bg") = py::none();
    self.attr("_pending_panel_border") = py::none();

    py::object button = module_global("RoundedButtonImg")(
        py::arg("text") = self.attr("text"), py::arg("size_hint") = py::make_tuple(1, 1), py::arg("pos_hint") = py::dict(),
        py::arg("font_size") = self.attr("selected_font_size"), py::arg("color") = self.attr("text_color"),
        py::arg("bold") = true);
    self.attr("_sel_btn") = button;
    bind_each(button, {{"on_release", self.attr("_on_sel_btn_release")}});
    self.attr("add_widget")(button);

    py::object panel = module_global("_RoundedDropDown")();
    self.attr("_dropdown") = panel;
    bind_each(panel, {{"on_dismiss", self.attr("_on_dropdown_dismiss")}});

    // Bound only now, because the assignments above would otherwise call handlers that need
    // _sel_btn and _dropdown before these exist.
    bind_each(self, {{"pos", self.attr("_refresh_sel_btn")},
                     {"size", self.attr("_refresh_sel_btn")},
                     {"text", self.attr("_on_text_changed")},
                     {"values", self.attr("_rebuild_dropdown")}});
    // The assignments made before the bindings triggered nothing, so the first rows and the first
    // button placement are requested here.
    schedule_method(self, "_rebuild_dropdown");
    schedule_method(self, "_refresh_sel_btn");
}

// A row's release handler: picks the row's value whatever the event passes.
void on_select(const py::object& spinner, const py::object& value, const py::args&) { spinner.attr("_pick")(value); }

py::object make_on_select(const py::object& spinner, const py::object& value) {
    return tk::bind_partial(py::cpp_function(&on_select, py::name("_on_select")), spinner, value);
}

// Runs from the clock, on a change of values and directly from set_values, hence the ignored
// arguments. All rows are made anew in the order of values, so a later change of item_bg_color,
// text_color or dropdown_height shows only after another rebuild.
void rebuild_dropdown(py::object self, const py::args&) {
    py::object panel = self.attr("_dropdown");
    panel.attr("clear_widgets")();
    py::object row_class = module_global("RoundedButtonImg");
    py::object item_bg = self.attr("item_bg_color");
    for (py::handle value : self.attr("values")) {
        // Both sizes given, so the button's default size never replaces the row height.
        py::object row = row_class(py::arg("text") = value, py::arg("size_hint") = py::make_tuple(py::none(), py::none()),
                                   py::arg("size") = py::make_tuple(self.attr("width"), self.attr("dropdown_height")),
                                   py::arg("font_size") = self.attr("dropdown_font_size"),
                                   py::arg("color") = self.attr("text_color"), py::arg("bold") = false);
        if (!item_bg.is_none()) row.attr("set_bg_color")(item_bg);
        row.attr("shadow_enabled") = false;
        bind_each(row, {{"on_release", make_on_select(self, py::reinterpret_borrow<py::object>(value))}});
        panel.attr("add_widget")(row);
    }
    // A spacer below the last row; it is no RoundedButtonImg, so match_item_widths passes over it.
    panel.attr("add_widget")(module_global("Widget")(py::arg("size_hint_y") = py::none(),
                                                     py::arg("height") = module_global("SP_ITEM_GAP")));
    apply_pending_panel_colours(self, kPending, panel);
}

// Rows carry the width the spinner had when they were built. If that was 200 and the spinner has
// since grown to 320, this sets rows and panel to 320; a size_hint_x of None keeps a layout from
// changing the rows again.
void match_item_widths(py::object self) {
    py::object target = self.attr("width");
    py::object panel = self.attr("_dropdown");
    py::object row_class = module_global("RoundedButtonImg");
    for (py::handle child : panel.attr("container").attr("children")) {
        if (!py::isinstance(child, row_class)) continue;
        child.attr("width") = target;
        child.attr("size_hint_x") = py::none();
    }
    panel.attr("width") = target;
}

// Release times come from a monotonic clock, so a change of the wall clock cannot block the button.
void on_sel_btn_release(py::object self, const py::args&) {
    const double now = module_global("time").attr("monotonic")().cast<double>();
    // With an interval of 0.15 and the last accepted release at 10.00, one at 10.10 is dropped and
    // one at 10.20 counts. A dropped release leaves _last_touch_ts alone, so fast tapping does not
    // extend the wait.
    if (now - number_of(self, "_last_touch_ts") < number_of(self, "touch_min_interval")) return;
    self.attr("_last_touch_ts") = now;
    py::object panel = self.attr("_dropdown");
    // The flag is not cleared here: _on_dropdown_dismiss does that, also for a dismissal that
    // starts in _pick.
    if (py::bool_(self.attr("_dropdown_open"))) {
        panel.attr("dismiss")();
        return;
    }
    self.attr("_match_item_widths")();
    panel.attr("open")(self.attr("_sel_btn"));
    // Set after open, so that an exception there leaves the flag false and a later release tries
    // to open again.
    self.attr("_dropdown_open") = true;
}

// A value that is no string is refused before anything changes. Setting the text updates the
// button through its binding; the callback comes last and finds the new text in place. Picking the
// value already selected still calls it.
void pick(py::object self, const py::object& value) {
    require_text(value, "value");
    self.attr("text") = value;
    self.attr("_dropdown").attr("dismiss")();
    py::object callback = self.attr("_on_select_callback");
    if (!callback.is_none()) callback(value);
}

// Unlike a direct assignment to values, this also adjusts the text: with "B" selected, ["A", "B"]
// leaves it, ["C", "D"] moves it to "C" and an empty list to "". Anything but a list, a tuple
// included, is refused before any change.
void set_values(py::object self, const py::object& values) {
    if (!PyList_Check(values.ptr())) {
        throw py::type_error("values must be a list, not " + std::string(py::str(py::type::handle_of(values).attr("__name__"))));
    }
    self.attr("values") = values;
    if (!values.contains(self.attr("text"))) {
        self.attr("text") = py::len(values) > 0 ? py::object(values[py::int_(0)]) : py::str("");
    }
    // A Kivy property reports only a changed value, so this call rebuilds the rows for an equal
    // list too.
    self.attr("_rebuild_dropdown")();
}

void set_selected_color(py::object self, const py::object& rgba) {
    py::object button = self.attr("_sel_btn");
    button.attr("use_accent") = false;
    button.attr("set_bg_color")(rgba);
}

void set_panel_color(py::object self, const py::object& rgba, const py::object& theme) {
    set_themed_panel_colours(self, kPending, rgba, theme);
}

void set_panel_border_color(py::object self, const py::object& rgba) { set_panel_border_colour(self, kPending, rgba); }

}  // namespace

// Widget must already be in the module, as it is the base class. RoundedButtonImg and
// _RoundedDropDown are looked up when a spinner is created, so they may be declared later.
void declare_styled_spinner(py::module_& m) {
    tk::ClassBuilder builder("StyledSpinner", module_name(m), {m.attr("Widget")});
    // These defaults repeat the ones in init_spinner, which assigns every property here except
    // _last_touch_ts; change both places together.
    builder.attribute("values", list_property(py::list()))
        .attribute("text", text_property(""))
        .attribute("dropdown_height", number_property(tk::dp(48)))
        .attribute("dropdown_font_size", number_property(tk::dp(13)))
        .attribute("selected_font_size", number_property(tk::dp(13)))
        .attribute("touch_min_interval", number_property(0.15))
        .attribute("_last_touch_ts", number_property(0.0))
        .init(&init_spinner)
        .method("_refresh_sel_btn",
                [](py::object self, const py::args&) {
                    // A plain Widget does not lay out its children, so the button's place and size
                    // are copied by hand.
                    py::object button = self.attr("_sel_btn");
                    button.attr("pos") = self.attr("pos");
                    button.attr("size") = self.attr("size");
                })
        .method("_on_text_changed",
                [](py::object self, const py::args&) { self.attr("_sel_btn").attr("text") = self.attr("text"); })
        .method("_rebuild_dropdown", &rebuild_dropdown)
        .method("_match_item_widths", &match_item_widths)
        .method("_on_sel_btn_release", &on_sel_btn_release)
        .method("_on_dropdown_dismiss", [](py::object self, const py::args&) { self.attr("_dropdown_open") = false; })
        .method("_pick", &pick, py::arg("self"), py::arg("value"))
        .method("set_values", &set_values, py::arg("self"), py::arg("values"))
        .method("set_selected_color", &set_selected_color, py::arg("self"), py::arg("rgba"))
        .staticmethod("_border_for_theme", &border_for_theme, py::arg("rgba"), py::arg("theme"))
        .method("set_panel_color", &set_panel_color, py::arg("self"), py::arg("rgba"), py::arg("theme") = "dark")
        .method("set_panel_border_color", &set_panel_border_color, py::arg("self"), py::arg("rgba"));
    m.attr("StyledSpinner") = builder.build();
}

}  // namespace quorv::widgetset
