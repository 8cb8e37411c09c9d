// CustomTabbedPanel: a row of tab buttons above a content area; the owner hands over each tab's
// content when the tab is first shown, and the panel keeps it for later visits.
#include "toolkit/callbacks.hpp"
#include "toolkit/class_builder.hpp"
#include "toolkit/metrics.hpp"
#include "widgetset/class_declaration.hpp"
#include "widgetset/input_menu_selectors.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;

// None at an index means that the owner has not handed over that tab's content yet.
py::list none_per_name(const py::object& names) {
    py::list contents;
    for (py::ssize_t i = 0, n = py::len(names); i < n; ++i) contents.append(py::none());
    return contents;
}

// The header, the content area and both event types must exist before build_tabs, which fills the
// header, selects a tab and dispatches at once.
void init_panel(py::object self, py::dict kwargs, const tk::SuperInit& super_init, double default_tab_height) {
    py::object names = tk::pop_keyword(kwargs, "tab_names", py::none());
    py::object font_size = tk::pop_keyword(kwargs, "font_size", py::int_(18));
    py::object tab_height = tk::pop_keyword(kwargs, "tab_height", py::float_(default_tab_height));
    py::object bg = tk::pop_keyword(kwargs, "btn_bg_color", py::none());
    py::object text_color = tk::pop_keyword(kwargs, "btn_text_color", py::none());
    // The panel is always vertical: a caller's orientation is a duplicate keyword, as in Python.
    refuse_keyword(kwargs, "orientation", "BoxLayout.__init__");
    kwargs["orientation"] = "vertical";
    super_init(self, kwargs);

    self.attr("font_size") = font_size;
    // Copied, so the caller's list can change without the tabs and tab_contents, which is matched
    // to it by index, getting out of step.
    self.attr("tab_names") = py::bool_(names) ? list_copy(names) : py::list();
    self.attr("tab_height") = tab_height;
    self.attr("tab_buttons") = py::list();
    self.attr("tab_contents") = none_per_name(self.attr("tab_names"));
    // Either colour may still be None here; build_tabs raises for that only when there are tabs to
    // draw.
    self.attr("btn_bg_color") = bg;
    self.attr("btn_text_color") = text_color;

    py::object box = module_global("BoxLayout");
    py::object header = box(py::arg("orientation") = "horizontal", py::arg("size_hint_y") = py::none(),
                            py::arg("height") = tab_height, py::arg("spacing") = tk::dp(5));
    py::object content = box();
    self.attr("tab_header_bar") = header;
    self.attr("content_area") = content;
    // Drawn before the children, so the background lies behind the content. The Color has to
    // precede the Rectangle, since it applies to the instructions after it; it stays white until
    // set_content_background_color.
    py::object canvas = content.attr("canvas").attr("before");
    self.attr("_bg_color") = add_to(canvas, module_global("Color")(1, 1, 1, 1));
    self.attr("_bg_rect") = add_to(canvas, module_global("Rectangle")(py::arg("pos") = content.attr("pos"),
                                                                      py::arg("size") = content.attr("size")));
    // A canvas rectangle does not follow its widget, so both changes must be passed on to it.
    bind_each(content, {{"pos", self.attr("_update_content_bg")}, {"size", self.attr("_update_content_bg")}});
    self.attr("add_widget")(header);
    self.attr("add_widget")(content);
    self.attr("register_event_type")("on_tab_switch");
    self.attr("register_event_type")("on_tab_clicked");
    self.attr("build_tabs")();
}

// A tab button's release: selects its tab, with the event, also when it is already selected.
void on_tab_release(const py::object& panel, const py::object& index, const py::args&) {
    panel.attr("select_tab")(index);
}

// Can be called again to show changed tab_names; nothing here calls it on such a change. Buttons
// are made anew, while contents are kept where their count still fits.
void build_tabs(py::object self) {
    py::object names = self.attr("tab_names");
    const py::ssize_t count = py::len(names);
    py::object bg = self.attr("btn_bg_color");
    py::object text_color = self.attr("btn_text_color");
    // Checked before anything is cleared, so a refusal leaves the existing tabs in place.
    if (count > 0 && (bg.is_none() || text_color.is_none())) {
        throw py::type_error("CustomTabbedPanel needs btn_bg_color and btn_text_color to draw its tab buttons");
    }
    py::object header = self.attr("tab_header_bar");
    header.attr("clear_widgets")();
    self.attr("content_area").attr("clear_widgets")();
    py::list buttons;
    self.attr("tab_buttons") = buttons;
    // Only the count decides: going from three names to four drops every kept content, while
    // renaming one of three keeps each content at its index.
    if (py::len(self.attr("tab_contents")) != static_cast<size_t>(count)) {
        self.attr("tab_contents") = none_per_name(names);
    }
    py::object button_class = module_global("RoundedButtonImg");
    py::cpp_function release(&on_tab_release, py::name("on_tab_release"));
    const py::object selected = self.attr("selected_tab_index");
    py::ssize_t index = 0;
    for (py::handle name : names) {
        // Equal shares of the header: four tabs get a width hint of 0.25 each. The loop runs only
        // with at least one name, so count is never zero here.
        py::object button = button_class(
            py::arg("text") = name, py::arg("font_size") = number_of(self, "font_size") * 0.9,
            py::arg("size_hint") = py::make_tuple(1.0 / static_cast<double>(count), 1), py::arg("color") = text_color);
        button.attr("set_bg_color")(bg);
        self.attr("_set_button_active")(button, py::int_(index).equal(selected));
        // The index is fixed in the handler, so a button goes on selecting its position at build
        // time until the tabs are built again.
        bind_each(button, {{"on_release", tk::bind_partial(release, self, py::int_(index))}});
        header.attr("add_widget")(button);
        buttons.append(button);
        ++index;
    }
    // The index is already the selected one, so without dispatch select_tab would return at once
    // and the cleared content area would stay empty. An index beyond a shortened tab_names also
    // returns at once, leaving no tab active until one is chosen.
    self.attr("select_tab")(selected, py::arg("dispatch") = true);
}

// Whether the integer `index` lies within 0 <= index < len(sequence).
bool in_range(const py::object& index, const py::object& sequence) {
    // A result of -1 is either a real -1 or a failed conversion, and only the pending Python error
    // tells them apart. That error must be cleared, or it would surface in a later, unrelated
    // call.
    const Py_ssize_t i = PyLong_AsSsize_t(index.ptr());
    if (i == -1 && PyErr_Occurred()) {
        PyErr_Clear();  // beyond any length
        return false;
    }
    return i >= 0 && i < static_cast<Py_ssize_t>(py::len(sequence));
}

// Accepts integers and objects with __index__; a float such as 1.0 or a string raises TypeError.
// The call returns a new reference, which the result takes over.
py::object checked_index(const py::object& index) {
    PyObject* whole = PyNumber_Index(index.ptr());
    if (whole == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(whole);
}

// Shows kept content and sends on_tab_clicked, or shows the placeholder and asks the owner through
// on_tab_switch. A first press of tab 1 takes the second path; once set_tab_content(1, widget) has
// run, the next press takes the first, provided cache_contents is on.
void select_tab(py::object self, const py::object& index_arg, bool dispatch) {
    py::object index = checked_index(index_arg);
    // An index out of range is ignored without an error, and a negative one does not count from
    // the end.
    if (!in_range(index, self.attr("tab_names"))) return;
    if (index.equal(self.attr("selected_tab_index")) && !dispatch) return;
    self.attr("selected_tab_index") = index;
    py::ssize_t position = 0;
    for (py::handle button : py::list(self.attr("tab_buttons"))) {
        self.attr("_set_button_active")(button, py::int_(position).equal(index));
        ++position;
    }
    py::object contents = self.attr("tab_contents");
    // Without caching the entry is dropped before the lookup, so each selection ends at the
    // placeholder, even for content handed over in advance.
    if (!py::bool_(self.attr("cache_contents"))) contents[index] = py::none();
    py::object name = self.attr("tab_names")[index];
    py::object widget = contents[index];
    if (!widget.is_none()) {
        self.attr("_show_content")(widget);
        self.attr("dispatch")("on_tab_clicked", index, name);
        return;
    }
    // Must come before the dispatch: a handler may call set_tab_content straight away, and a
    // placeholder shown afterwards would replace that content.
    self.attr("_show_placeholder")(index);
    if (!dispatch) return;
    self.attr("dispatch")("on_tab_switch", index, name);
    py::object on_switch = self.attr("on_switch");
    if (!on_switch.is_none()) on_switch(self, index, name);
}

// Content may arrive late. If the user has moved to another tab by then, it is only stored and the
// visible tab stays as it is.
void set_tab_content(py::object self, const py::object& index_arg, const py::object& widget) {
    py::object index = checked_index(index_arg);
    if (!in_range(index, self.attr("tab_contents"))) return;
    self.attr("tab_contents")[index] = widget;
    if (index.equal(self.attr("selected_tab_index"))) self.attr("_show_content")(widget);
}

// Clearing also detaches the previous widget from its parent, which Kivy requires before a kept
// widget can be added again on a later visit.
void show_content(py::object self, const py::object& widget) {
    py::object content = self.attr("content_area");
    content.attr("clear_widgets")();
    content.attr("add_widget")(widget);
}

void show_placeholder(py::object self, const py::object&) {
    py::object content = self.attr("content_area");
    content.attr("clear_widgets")();
    py::object label = module_global("Label")(py::arg("text") = "Loading...", py::arg("font_size") = self.attr("font_size"),
                                               py::arg("halign") = "center", py::arg("valign") = "middle");
    // Kivy aligns text within text_size, so without this binding halign and valign would not
    // centre the label in the area.
    bind_each(label, {{"size", label.attr("setter")("text_size")}});
    content.attr("add_widget")(label);
}

// Both colours are read at the call, so a changed btn_bg_color shows at the next selection.
void set_button_active(py::object self, const py::object& button, bool active) {
    button.attr("set_bg_color")(active ? self.attr("btn_bg_color") : module_global("BTN_DISABLED"));
}

void update_content_bg(py::object self, const py::args&) {
    py::object content = self.attr("content_area");
    py::object rect = self.attr("_bg_rect");
    rect.attr("pos") = content.attr("pos");
    rect.attr("size") = content.attr("size");
}

}  // namespace

// BoxLayout must already be in the module, as it is the base class; the other widget classes are
// looked up when a panel is built.
void declare_tabbed_panel(py::module_& m) {
    const double default_tab_height = tk::dp(30);  // taken once, when the module loads
    tk::ClassBuilder builder("CustomTabbedPanel", module_name(m), {m.attr("BoxLayout")});
    builder.attribute("tab_names", list_property(py::list()))
        .attribute("font_size", integer_property(18))
        .attribute("selected_tab_index", integer_property(0))
        .attribute("tab_contents", list_property(py::list()))
        .attribute("tab_buttons", py::list())
        .attribute("cache_contents", flag_property(true))
        .attribute("on_switch", import_name("kivy.properties", "ObjectProperty")(py::none(), py::arg("allownone") = true))
        .init_with_positional({"tab_names", "font_size", "tab_height", "btn_bg_color", "btn_text_color"},
                              [default_tab_height](py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
                                  init_panel(std::move(self), std::move(kwargs), super_init, default_tab_height);
                              })
        .method("on_tab_switch", [](py::object, const py::object&, const py::object&) {}, py::arg("self"),
                py::arg("index"), py::arg("name"))
        .method("on_tab_clicked", [](py::object, const py::object&, const py::object&) {}, py::arg("self"),
                py::arg("index"), py::arg("name"))
        .method("build_tabs", &build_tabs)
        .method("select_tab", &select_tab, py::arg("self"), py::arg("index"), py::arg("dispatch") = true)
        .method("set_tab_content", &set_tab_content, py::arg("self"), py::arg("index"), py::arg("widget"))
        .method("_show_content", &show_content, py::arg("self"), py::arg("widget"))
        .method("_show_placeholder", &show_placeholder, py::arg("self"), py::arg("index"))
        .method("_set_button_active", &set_button_active, py::arg("self"), py::arg("btn"), py::arg("active"))
        .method("_update_content_bg", &update_content_bg)
        .method("set_content_background_color",
                [](py::object self, const py::object& rgba) { self.attr("_bg_color").attr("rgba") = list_copy(rgba); },
                py::arg("self"), py::arg("rgba"));
    m.attr("CustomTabbedPanel") = builder.build();
}

}  // namespace quorv::widgetset
