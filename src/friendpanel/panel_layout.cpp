// FriendsPanel: the top bar with the e-mail input and three buttons, the info line, the
// scrolling list and the bottom bar; its backgrounds, info line writer and theme.
#include <algorithm>

#include "friendpanel/friendpanel.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/kivy_values.hpp"
#include "toolkit/metrics.hpp"
#include "toolkit/resting_bar_scroll_view.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::friendpanel {

namespace {

namespace tk = quorv::toolkit;

// apply_theme looks these attributes up by name, so each one must already be on the panel when the
// theme is first applied; init_panel builds both bars before that. A button added to a bar but not
// here keeps its default font size.
constexpr const char* kButtons[] = {"btn_send", "btn_refer", "btn_refresh", "btn_create_table", "btn_select_table",
                                    "btn_close"};

// The label is picked once, from the language the panel has at that moment. `width` is the
// button's share of its bar, relative to the other widgets there. The panel's language and button
// colours are read here, so init_panel has to store them before it builds a bar.
py::object panel_button(const py::object& self, const char* english, const char* chinese, double width,
                        const py::object& on_release = py::object()) {
    py::dict options;
    options["text"] = pick(self, english, chinese);
    options["size_hint"] = py::make_tuple(width, 1);
    // The default argument is an empty handle, not Python's None, and tests false. Leaving the key
    // out then keeps a null object out of the dict; the debounced buttons are bound later instead.
    if (on_release) options["on_release"] = on_release;
    options["color"] = self.attr("btn_text_color");
    py::object button = module_name("RoundedButtonImg")(**options);
    button.attr("set_bg_color")(self.attr("btn_bg_color"));
    return button;
}

// Binds `button` so that a burst of releases runs panel.<method>() once per 0.5 s.
void debounce(const py::object& self, const py::object& button, const char* method) {
    module_name("bind_debounced_once")(button, "on_release", tk::method_call(self, method), 0.5);
}

// Builds the bar and also stores its widgets on the panel, because the theme, the centring of the
// e-mail line and the referral popup all find them there by attribute.
py::object build_top_bar(const py::object& self) {
    py::object bar = module_name("BoxLayout")(py::arg("orientation") = "horizontal",
                                              py::arg("size_hint") = py::make_tuple(1, self.attr("top_bar_ratio")),
                                              py::arg("spacing") = tk::dp(5));
    py::object input = module_name("RoundedInput")(py::arg("hint_text") = pick(self, "Email", "电子邮件"),
                                                   py::arg("size_hint") = py::make_tuple(0.4, 1),
                                                   py::arg("font_name") = self.attr("font_name"));
    self.attr("email_input") = input;
    // RoundedInput wraps the real text field, which it holds in `input`; height, line height and
    // padding have to be read from that inner field.
    py::object field = input.attr("input");
    // Both values decide the room around the line: the height changes with the layout, the line
    // height with the font size that apply_theme sets. The handler writes only the padding, so it
    // does not set off its own bindings.
    field.attr("bind")(py::arg("height") = self.attr("_centre_email_line"),
                       py::arg("line_height") = self.attr("_centre_email_line"));
    self.attr("btn_send") = panel_button(self, "Add Friend", "添加好友", 0.2);
    self.attr("btn_refer") = panel_button(self, "Refer Game", "介绍游戏", 0.2);
    self.attr("btn_refresh") = panel_button(self, "Refresh List", "刷新列表", 0.2);
    debounce(self, self.attr("btn_send"), "_on_send");
    debounce(self, self.attr("btn_refer"), "_press_refer");
    debounce(self, self.attr("btn_refresh"), "refresh_all");
    // The order of the names is the order from left to right. The width shares add up to 0.4 + 3 ×
    // 0.2 = 1, so the input gets two fifths of the width left after the spacing.
    for (const char* widget : {"email_input", "btn_send", "btn_refer", "btn_refresh"}) bar.attr("add_widget")(self.attr(widget));
    return bar;
}

// Nests a one-column grid in a scroll view in a container. The container carries the background,
// so the colour stays in place while the rows scroll over it.
py::object build_list_area(const py::object& self) {
    py::object container = module_name("BoxLayout")(py::arg("orientation") = "vertical",
                                                    py::arg("size_hint") = py::make_tuple(1, self.attr("list_ratio")),
                                                    py::arg("padding") = py::make_tuple(0, 0));
    // The colour and rectangle are kept on the panel so that later theme and layout changes alter
    // them in place instead of drawing a second background.
    auto [color, rect] = tk::add_background(container, self.attr("list_bg_color"), false);
    self.attr("_list_bg_color_instr") = color;
    self.attr("_list_bg_rect") = rect;
    // The handler reads the panel's list_container, which init_panel sets only after this function
    // returns. Nothing in here may move or resize the container, or the handler would look for an
    // attribute that is not there yet.
    container.attr("bind")(py::arg("pos") = self.attr("_update_list_bg"), py::arg("size") = self.attr("_update_list_bg"));
    py::kwargs scroll_settings;
    scroll_settings["size_hint"] = py::make_tuple(1, 1);
    py::object scroll = tk::resting_bar_scroll_view(scroll_settings);
    // With size_hint_y None the scroll view does not squeeze the grid to its own height, so the
    // grid can become taller than the visible area.
    py::object grid = module_name("GridLayout")(py::arg("cols") = 1, py::arg("spacing") = tk::dp(2),
                                                py::arg("size_hint_y") = py::none(),
                                                py::arg("padding") = py::make_tuple(0, 0));
    // minimum_height is what the rows and their spacing need. Copying it to the height makes the
    // grid grow and shrink with its rows; without this the scroll view would not know how far it
    // can scroll.
    grid.attr("bind")(py::arg("minimum_height") = grid.attr("setter")("height"));
    scroll.attr("add_widget")(grid);
    container.attr("add_widget")(scroll);
    self.attr("scroll") = scroll;
    self.attr("grid") = grid;
    return container;
}

// The bar takes half of the panel's width and pos_hint centres it. Inside it the shares are 0.35 +
// 0.35 + 0.3 = 1.
py::object build_bottom_bar(const py::object& self) {
    py::object bar = module_name("BoxLayout")(py::arg("orientation") = "horizontal",
                                              py::arg("size_hint") = py::make_tuple(0.5, self.attr("bottom_bar_ratio")),
                                              py::arg("spacing") = tk::dp(5), py::arg("pos_hint") = centred());
    self.attr("btn_create_table") = panel_button(self, "Create Table", "创建牌桌", 0.35);
    self.attr("btn_create_table").attr("disabled") = false;
    debounce(self, self.attr("btn_create_table"), "create_table");
    self.attr("btn_select_table") = panel_button(self, "Select Table", "选择牌桌", 0.35);
    self.attr("btn_select_table").attr("disabled") = false;
    debounce(self, self.attr("btn_select_table"), "select_table");
    // Close is the one button here that gets its handler directly, without the 0.5 s debounce of
    // the others.
    self.attr("btn_close") = panel_button(self, "Close", "关闭", 0.3, tk::method_call(self, "close_panel"));
    for (const char* widget : {"btn_create_table", "btn_select_table", "btn_close"}) bar.attr("add_widget")(self.attr(widget));
    return bar;
}

// The order of the steps matters: own keywords out, base initialised, values stored, widgets
// built, and the theme last. The builders read what was stored before them, and apply_theme reads
// what the builders stored.
void init_panel(py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
    // Checked before anything is built, so a missing service fails like a missing Python argument
    // and leaves no half-made panel behind.
    if (!kwargs.contains("service")) throw py::type_error("FriendsPanel() missing required argument: 'service'");
    py::object service = kwargs.attr("pop")("service");
    py::object language = tk::pop_keyword(kwargs, "language", py::str("ENG"));
    py::object my_nickname = tk::pop_keyword(kwargs, "my_nickname", py::str(""));
    py::object btn_bg_color = tk::pop_keyword(kwargs, "btn_bg_color", py::none());
    py::object btn_text_color = tk::pop_keyword(kwargs, "btn_text_color", py::none());
    // The panel's own keywords are popped by now, so the base class sees only the ones meant for
    // it.
    super_init(self, kwargs);
    self.attr("orientation") = "vertical";
    self.attr("spacing") = tk::dp(5);
    self.attr("padding") = tk::dp(5);
    self.attr("size_hint") = py::make_tuple(1, 1);
    self.attr("service") = service;
    self.attr("language") = language;
    self.attr("my_nickname") = my_nickname;
    self.attr("btn_bg_color") = btn_bg_color;
    self.attr("btn_text_color") = btn_text_color;

    auto [color, rect] = tk::add_background(self, self.attr("bg_color"), true);
    // Both instructions must be stored before the bindings below, whose handlers write to them.
    self.attr("_bg_color_instr") = color;
    self.attr("_bg_rect") = rect;
    self.attr("bind")(py::arg("pos") = self.attr("_update_bg_rect"), py::arg("size") = self.attr("_update_bg_rect"));
    // A change of bg_color repaints at once through this binding. The list colour, the info line's
    // colour and the font sizes reach the existing widgets through apply_theme.
    self.attr("bind")(py::arg("bg_color") = self.attr("_update_bg_color"));

    py::object top_bar = build_top_bar(self);
    // Stored before the list is built, because row_height measures this bar.
    self.attr("top_bar") = top_bar;
    self.attr("add_widget")(top_bar);
    // One handler for the panel: rows follow the top bar's height and are freed with the list.
    top_bar.attr("bind")(py::arg("height") = self.attr("_follow_top_bar"));
    py::object info = module_name("Label")(py::arg("text") = "",
                                           py::arg("size_hint") = py::make_tuple(1, self.attr("info_bar_ratio")),
                                           py::arg("font_name") = self.attr("font_name"));
    self.attr("info_label") = info;
    self.attr("add_widget")(info);
    py::object list_area = build_list_area(self);
    // Has to come before add_widget: the layout that follows moves the container, and
    // _update_list_bg then reads list_container.
    self.attr("list_container") = list_area;
    self.attr("add_widget")(list_area);
    py::object bottom_bar = build_bottom_bar(self);
    self.attr("bottom_bar") = bottom_bar;
    self.attr("add_widget")(bottom_bar);

    // Bound before the first refresh is scheduled, so a panel removed early already drops its
    // pending calls.
    drop_calls_when_closed(self);
    // The Kivy clock runs the first refresh after the constructor has returned, so building the
    // panel does not wait for the friends service.
    tk::schedule_once(tk::method_call(self, "refresh_all"), 0.1);
    self.attr("apply_theme")();
}

// Pushes the panel's present colours, sizes and ratios to widgets that already exist. It keeps no
// state of its own, so it can be called again after the properties have been changed.
void apply_theme(py::object self) {
    self.attr("_bg_color_instr").attr("rgba") = self.attr("bg_color");
    py::object info = self.attr("info_label");
    info.attr("color") = self.attr("text_color");
    info.attr("font_size") = self.attr("font_sp");
    const double font_sp = self.attr("font_sp").cast<double>();
    // The sizes are derived from font_sp: with the default 14 the input gets 12.6 and the buttons
    // below get 16.8.
    self.attr("email_input").attr("font_size") = font_sp * 0.9;
    for (const char* button : kButtons) self.attr(button).attr("font_size") = font_sp * 1.2;
    // The ratios were read once when the bars were built, so a changed ratio takes effect only
    // when it is written again here. A new top bar height then reaches the rows through
    // _follow_top_bar.
    self.attr("top_bar").attr("size_hint_y") = self.attr("top_bar_ratio");
    info.attr("size_hint_y") = self.attr("info_bar_ratio");
    self.attr("list_container").attr("size_hint_y") = self.attr("list_ratio");
    self.attr("_list_bg_color_instr").attr("rgba") = self.attr("list_bg_color");
    // Called without arguments here and with Kivy's widget and value from the bindings, which is
    // why the method accepts any extra arguments.
    self.attr("_update_list_bg")();

    // Covers only the rows that are in the grid now; a row added later has to be styled when it is
    // made.
    for (py::handle child : self.attr("grid").attr("children")) style_row(self, child);
}

void follow_top_bar(py::object self, py::object, py::object height) {
    for (py::handle child : self.attr("grid").attr("children")) child.attr("height") = height;
}

// The input is as tall as the bar, which can be shorter than the input's usual padding and one
// line together: the padding above and below shrinks so that the line stays in the middle.
void centre_email_line(py::object self, const py::args&) {
    py::object field = self.attr("email_input").attr("input");
    // Negative when the field is shorter than one line of text.
    const double room = field.attr("height").cast<double>() - field.attr("line_height").cast<double>();
    // Half of the room goes above the line and half below, held between 0 and 12 dp. At one pixel
    // per dp and a line of 20, a height of 40 gives 10, a height of 60 gives 20 cut to 12, and a
    // height of 16 gives -2 raised to 0.
    const double vertical = std::clamp(room / 2, 0.0, tk::dp(12));
    const py::list padding = field.attr("padding");
    // Kivy orders the four values left, top, right, bottom, so only the second and fourth change
    // and the side padding is kept.
    field.attr("padding") = py::make_tuple(padding[0], vertical, padding[2], vertical);
}

// None and every other value that Python counts as false clear the line; anything else is shown as
// its str(). Callers can therefore pass a result or a message without converting it first.
void set_info(py::object self, py::object text) {
    self.attr("info_label").attr("text") = py::bool_(text) ? py::str(text) : py::str("");
}

}  // namespace

// The two row classes accept different style sets: only a FriendRow takes the dot and table
// colours. A child of neither class gets just the height. apply_theme calls this again for
// existing rows, so it must stay repeatable.
void style_row(const py::object& panel, const py::handle& row) {
    // The class is looked up in the module at each call, so FriendRow and TableRow must be
    // registered there before a row is styled.
    if (py::isinstance(row, module_name("FriendRow"))) {
        row.attr("set_styles")(
            py::arg("font_sp") = panel.attr("font_sp"), py::arg("text_color") = panel.attr("text_color"),
            py::arg("row_bg_color") = panel.attr("row_bg_color"),
            py::arg("dot_online_color") = panel.attr("dot_online_color"),
            py::arg("dot_offline_color") = panel.attr("dot_offline_color"),
            py::arg("table_online_color") = panel.attr("table_online_color"),
            py::arg("table_offline_color") = panel.attr("table_offline_color"));
    } else if (py::isinstance(row, module_name("TableRow"))) {
        row.attr("set_styles")(py::arg("font_sp") = panel.attr("font_sp"), py::arg("text_color") = panel.attr("text_color"),
                               py::arg("row_bg_color") = panel.attr("row_bg_color"));
    }
    row.attr("height") = row_height(panel);
}

// Needs top_bar to be on the panel already. The value is in pixels and only as recent as the bar's
// last layout.
double row_height(const py::object& panel) { return panel.attr("top_bar").attr("height").cast<double>() * 1.2; }

// The methods used as Kivy handlers are registered by name, so the builders can bind them through
// the instance. Those that take py::args ignore the widget and value that Kivy passes.
void add_panel_layout(tk::ClassBuilder& cls) {
    // These are the same five names that init_panel takes out of its keywords; a change in one
    // place needs the same change in the other.
    cls.init_with_positional({"service", "language", "my_nickname", "btn_bg_color", "btn_text_color"}, &init_panel)
        .method("_update_bg_rect",
                [](py::object self, const py::args&) {
                    // A rectangle on the canvas does not move with its widget, so position and
                    // size are copied whenever either of them changes.
                    self.attr("_bg_rect").attr("pos") = self.attr("pos");
                    self.attr("_bg_rect").attr("size") = self.attr("size");
                },
                py::arg("self"))
        .method("_update_bg_color",
                [](py::object self, const py::args&) { self.attr("_bg_color_instr").attr("rgba") = self.attr("bg_color"); },
                py::arg("self"))
        .method("apply_theme", &apply_theme, py::arg("self"))
        .method("_update_list_bg",
                [](py::object self, const py::args&) {
                    py::object container = self.attr("list_container");
                    self.attr("_list_bg_rect").attr("pos") = container.attr("pos");
                    self.attr("_list_bg_rect").attr("size") = container.attr("size");
                },
                py::arg("self"))
        .method("_follow_top_bar", &follow_top_bar, py::arg("self"), py::arg("top_bar"), py::arg("height"))
        .method("_set_info", &set_info, py::arg("self"), py::arg("text"))
        .method("_centre_email_line", &centre_email_line, py::arg("self"))
        .method("_press_refer", [](py::object self) {
            // The button's handler has no arguments of its own, so the panel's language and
            // nickname are supplied here.
            self.attr("refer_friends")(self.attr("language"), self.attr("my_nickname"));
        }, py::arg("self"));
}

// Needs BoxLayout in the module already, since it is the base class. The properties go on the
// class because Kivy sets them up from class attributes for each instance.
void declare_friends_panel(py::module_& m) {
    using tk::kivy_property;
    using tk::opaque_colour;
    tk::ClassBuilder cls("FriendsPanel", kModuleName, {m.attr("BoxLayout")});
    // The ratios below are weights, not exact fractions: they add up to 0.1 + 0.08 + 0.7 + 0.1 =
    // 0.98, and BoxLayout divides the free height in proportion, so the list gets 0.7 / 0.98,
    // about 71 percent.
    cls.attribute("service", kivy_property("ObjectProperty", py::none()))
        .attribute("together_list", kivy_property("DictProperty", py::dict()))
        .attribute("friend_list", kivy_property("ListProperty", py::list()))
        .attribute("table_available_list", kivy_property("DictProperty", py::dict()))
        .attribute("bg_color", kivy_property("ListProperty", opaque_colour(0.1, 0.1, 0.12)))
        .attribute("list_bg_color", kivy_property("ListProperty", opaque_colour(0.1, 0.11, 0.13)))
        .attribute("row_bg_color", kivy_property("ListProperty", opaque_colour(0.18, 0.2, 0.24)))
        .attribute("text_color", kivy_property("ListProperty", opaque_white()))
        .attribute("dot_online_color", kivy_property("ListProperty", opaque_colour(0, 1, 0)))
        .attribute("dot_offline_color", kivy_property("ListProperty", opaque_colour(0.6, 0.6, 0.6)))
        .attribute("table_online_color", kivy_property("ListProperty", opaque_colour(0, 1, 0)))
        .attribute("table_offline_color", kivy_property("ListProperty", opaque_colour(0.6, 0.6, 0.6)))
        .attribute("font_name", kivy_property("StringProperty", py::str("NotoSansSC-Regular.ttf")))
        .attribute("font_sp", kivy_property("NumericProperty", py::int_(14)))
        .attribute("top_bar_ratio", kivy_property("NumericProperty", py::float_(0.1)))
        .attribute("info_bar_ratio", kivy_property("NumericProperty", py::float_(0.08)))
        .attribute("list_ratio", kivy_property("NumericProperty", py::float_(0.7)))
        .attribute("bottom_bar_ratio", kivy_property("NumericProperty", py::float_(0.1)));
    // Each of these calls adds methods to the same builder, so all of them have to run before
    // build() makes the class.
    add_panel_layout(cls);
    add_list_refresh(cls);
    add_friend_actions(cls);
    add_friend_requests(cls);
    add_table_handover(cls);
    add_referral_popup(cls);
    m.attr("FriendsPanel") = cls.build();
}

}  // namespace quorv::friendpanel
