// FriendRow: one line of the friends list: a friend, an incoming or an outgoing request.
// Markers, the name with its level, and five fixed action slots shown by the row's kind.
#include "friendpanel/friendpanel.hpp"
#include "toolkit/kivy_values.hpp"
#include "toolkit/metrics.hpp"
#include "toolkit/shown_text.hpp"

namespace quorv::friendpanel {

namespace {

namespace tk = quorv::toolkit;
using tk::OutsideText;

// Each button hands the row's id to the controller's operation of the same name.
struct ButtonAction {
    // Name of the row attribute under which init_row stores the button.
    const char* button;
    // Name of the Python method that declare_friend_row adds to the class and init_row binds to
    // the button's release.
    const char* handler;
    const char* operation;
    // Name of the row property holding the id. It is read at the press, so a row bound again sends
    // its current id.
    const char* id;
};
// Read twice: declare_friend_row makes one handler method per entry, and init_row binds each
// button to its handler. A new entry also needs its button created in init_row before the binding
// loop, a line in apply_visibility and a place in the font list of apply_styles. Unfriending
// passes the user's id, the three request actions the request's.
constexpr ButtonAction kButtonActions[] = {{"btn_accept", "_on_accept", "accept", "request_id"},
                                           {"btn_decline", "_on_decline", "decline", "request_id"},
                                           {"btn_cancel", "_on_cancel", "cancel", "request_id"},
                                           {"btn_unfriend", "_on_unfriend", "unfriend", "user_id"}};

// An id as the row holds it: a number as it is; a missing or unreadable one as 0.
py::object row_id(const py::handle& value) {
    // Python's bool is a subclass of int, so PyLong_Check alone would let True through as an id;
    // the last test sends it to 0. A text such as "12" also becomes 0, as it is not parsed.
    if ((PyLong_Check(value.ptr()) || PyFloat_Check(value.ptr())) && !PyBool_Check(value.ptr())) {
        return py::reinterpret_borrow<py::object>(value);
    }
    // The ids are stored in NumericProperty fields, which refuse None, so a record without an id
    // needs a number here.
    return py::int_(0);
}

bool empty(const py::str& text) { return py::len(text) == 0; }

// The font is read once, at construction; apply_styles later changes a marker's size and colour
// but not its font.
py::object marker(const py::object& self, const char* glyph) {
    return module_name("Label")(py::arg("text") = glyph, py::arg("font_name") = self.attr("font_name"),
                                py::arg("size_hint") = py::make_tuple(0.05, 1));
}

// Reads the row's language, through pick, and its two button colours, so init_row_base must have
// run first. The caption is chosen here once and does not follow a later change of language.
py::object action_button(const py::object& self, const char* english, const char* chinese) {
    py::object button = module_name("RoundedButtonImg")(py::arg("text") = pick(self, english, chinese),
                                                        py::arg("size_hint") = py::make_tuple(1, 1),
                                                        py::arg("color") = self.attr("btn_text_color"));
    button.attr("set_bg_color")(self.attr("btn_bg_color"));
    return button;
}

// Hidden widgets stay in the layout and keep their width, so the slots do not move between kinds.
// An "inbox" row shows Accept and Decline in the first two slots and leaves the other three blank.
// A kind that is none of the three hides all five.
void apply_visibility(py::object self) {
    const py::str kind = self.attr("kind");
    const bool is_friend = kind.equal(py::str("friend"));
    const bool is_inbox = kind.equal(py::str("inbox"));
    const bool is_outbox = kind.equal(py::str("outbox"));
    // Both settings are needed: opacity 0 only stops the drawing, and a widget that is merely
    // transparent would still react to presses.
    auto show = [&self](const char* widget, bool flag) {
        py::object w = self.attr(widget);
        w.attr("opacity") = flag ? 1 : 0;
        w.attr("disabled") = !flag;
    };
    show("btn_accept", is_inbox);
    show("btn_decline", is_inbox);
    show("btn_cancel", is_outbox);
    show("btn_unfriend", is_friend);
    show("box_together", is_friend);
}

// Copies the stored style properties onto the widgets. It needs the background instruction, the
// labels and the buttons to exist already, which is why init_row calls it last. Nothing in this
// class calls it when a property changes, so code that sets online or in_table directly must call
// it to recolour the markers.
void apply_styles(py::object self) {
    self.attr("_bg_color_instr").attr("rgba") = self.attr("row_bg_color");
    py::object name = self.attr("name_label");
    name.attr("font_size") = self.attr("font_sp");
    name.attr("color") = self.attr("text_color");
    const double scaled = self.attr("font_sp").cast<double>() * 1.2;
    // The cast drops the fraction: with font_sp 14 the scaled size is 16.8, so the markers get 16
    // while the buttons below keep 16.8.
    const long marker_size = static_cast<long>(scaled);
    py::object dot = self.attr("dot");
    dot.attr("font_size") = marker_size;
    dot.attr("color") = self.attr(py::bool_(self.attr("online")) ? "dot_online_color" : "dot_offline_color");
    py::object table = self.attr("table");
    table.attr("font_size") = marker_size;
    table.attr("color") = self.attr(py::bool_(self.attr("in_table")) ? "table_online_color" : "table_offline_color");
    // The play-together slot is a layout without a font, so its label is listed in its place.
    for (const char* widget : {"btn_accept", "btn_decline", "btn_cancel", "btn_unfriend", "lbl_together"}) {
        self.attr(widget).attr("font_size") = scaled;
    }
}

// Stores one record in the row, writes the name label, then reapplies visibility because the kind
// may have changed, and styles because online and in_table choose the marker colours. It can be
// called again on the same row, as no widget is created here.
void bind_data(py::object self, py::object controller, py::object kind, py::object user_id, py::object request_id,
               py::object nickname, py::object email, py::object current_level, py::object online,
               py::object in_table) {
    self.attr("controller") = controller;
    self.attr("kind") = kind;
    // make_friend_row passes None for an id the record lacks; row_id turns it into 0.
    self.attr("user_id") = row_id(user_id);
    self.attr("request_id") = row_id(request_id);
    // None and an empty text are made alike here, so either one falls through to the next choice:
    // nickname, then e-mail, then "Unknown".
    const py::str nick = text_of(nickname);
    const py::str mail = text_of(email);
    // The row's name is the one it shows: the server's texts cut as names.
    const py::str name = !empty(nick) ? nick : (!empty(mail) ? mail : py::str("Unknown"));
    // This shown form is also what _on_together hands to the controller, not the nickname as it
    // arrived.
    self.attr("nickname") = tk::shown_text(name, OutsideText::Name);
    self.attr("email") = mail;
    // The truth value is taken, so None or 0 counts as offline.
    self.attr("online") = py::bool_(online);
    self.attr("in_table") = py::bool_(in_table);
    // A friend already at a table keeps a visible checkbox that cannot be ticked. This matches the
    // list refresh, which drops such friends from together_list.
    self.attr("ckb_together").attr("disabled") = self.attr("in_table");
    py::str shown = self.attr("nickname");
    // The level appears only when there is an e-mail address. The last ")" of the format closes
    // the bracket opened by the picked text: name Ann with level 3 gives "Ann (Level: 3)". The
    // name goes in as an argument, so braces inside it are not read as placeholders.
    if (!empty(mail)) {
        shown = py::str("{}{}{})").format(shown, pick(self, " (Level: ", " (等级: "),
                                           tk::shown_text(current_level, OutsideText::Figure));
    }
    self.attr("name_label").attr("text") = shown;
    apply_visibility(self);
    apply_styles(self);
}

// An argument left out arrives as None and keeps the stored value; apply_styles then rewrites
// every style it handles, not only the changed ones. The font name and the button colours cannot
// be changed here.
void set_styles(py::object self, py::object font_sp, py::object text_color, py::object row_bg_color,
                py::object dot_online_color, py::object dot_offline_color, py::object table_online_color,
                py::object table_offline_color) {
    store_given_styles(self, {{"font_sp", font_sp},
                              {"text_color", text_color},
                              {"row_bg_color", row_bg_color},
                              {"dot_online_color", dot_online_color},
                              {"dot_offline_color", dot_offline_color},
                              {"table_online_color", table_online_color},
                              {"table_offline_color", table_offline_color}});
    apply_styles(self);
}

// Builds all widgets once, for every kind of row, and stores them under the names that the other
// methods look up. The base must come first, since the helpers read language, font and colours
// from the row, and the two apply calls last, since they touch every widget.
void init_row(py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
    init_row_base(self, kwargs, super_init, tk::dp(3), tk::dp(2));

    self.attr("dot") = marker(self, "●");
    self.attr("add_widget")(self.attr("dot"));
    self.attr("table") = marker(self, "■");
    self.attr("add_widget")(self.attr("table"));
    py::object name = module_name("Label")(py::arg("text") = "", py::arg("halign") = "left",
                                           py::arg("valign") = "middle", py::arg("size_hint") = py::make_tuple(0.3, 1),
                                           py::arg("font_name") = self.attr("font_name"),
                                           py::arg("color") = self.attr("text_color"));
    // Kivy aligns a label's text only within its text_size, so halign and valign would have no
    // effect without this binding to the label's size.
    name.attr("bind")(py::arg("size") = name.attr("setter")("text_size"));
    self.attr("name_label") = name;
    self.attr("add_widget")(name);
    // The width shares add up to one: 0.05 for each of the two markers, 0.3 for the name and 0.6
    // for the actions.
    py::object actions = module_name("BoxLayout")(py::arg("spacing") = tk::dp(6), py::arg("size_hint") = py::make_tuple(0.6, 1));
    self.attr("actions") = actions;
    self.attr("add_widget")(actions);

    self.attr("btn_accept") = action_button(self, "Accept", "接受");
    self.attr("btn_decline") = action_button(self, "Decline", "拒绝");
    self.attr("btn_cancel") = action_button(self, "Cancel", "取消");
    self.attr("btn_unfriend") = action_button(self, "Unfriend", "解除");

    py::object box = module_name("BoxLayout")(py::arg("spacing") = tk::dp(0), py::arg("size_hint") = py::make_tuple(1, 1));
    py::object label = module_name("RoundedLabel")(py::arg("text") = pick(self, "Play ...", "一起玩"),
                                                   py::arg("size_hint") = py::make_tuple(0.7, 1),
                                                   py::arg("padding") = py::make_tuple(0, 0));
    label.attr("set_bg_color")(self.attr("together_bg_color"));
    py::object check = module_name("ScalableCheckBox")(py::arg("size_hint") = py::make_tuple(0.2, 0.8));
    // The checkbox takes 0.8 of the height; centring splits the remaining 0.2 above and below it.
    check.attr("pos_hint") = centred_vertically();
    box.attr("add_widget")(label);
    box.attr("add_widget")(check);
    self.attr("box_together") = box;
    self.attr("lbl_together") = label;
    self.attr("ckb_together") = check;

    // Needs the four buttons above to be stored already, as they are found by attribute name.
    for (const ButtonAction& action : kButtonActions) {
        self.attr(action.button).attr("bind")(py::arg("on_release") = self.attr(action.handler));
    }
    // Kivy reports every change of active, including one made by code. While the row has no
    // controller, call_controller does nothing, which is what lets make_friend_row tick the box
    // before bind_data.
    check.attr("bind")(py::arg("active") = self.attr("_on_together"));
    // All five slots are added whatever the kind, with equal hints, so each gets the same width.
    // The order of this list is the order on screen.
    for (const char* widget : {"btn_accept", "btn_decline", "btn_cancel", "btn_unfriend", "box_together"}) {
        self.attr(widget).attr("size_hint") = py::make_tuple(1, 1);
        actions.attr("add_widget")(self.attr(widget));
    }
    // Until bind_data runs, the kind is the property's default "friend" unless the constructor was
    // given another, so Unfriend and the play-together slot are the ones shown.
    apply_visibility(self);
    apply_styles(self);
}

}  // namespace

// Needs take_module_names to have run, because the base class is read from the module.
void declare_friend_row(py::module_& m) {
    using tk::kivy_property;
    using tk::opaque_colour;
    tk::ClassBuilder cls("FriendRow", kModuleName, {m.attr("BoxLayout")});
    cls.attribute("controller", kivy_property("ObjectProperty", py::none()))
        .attribute("kind", kivy_property("StringProperty", py::str("friend")))
        .attribute("user_id", kivy_property("NumericProperty", py::int_(0)))
        .attribute("request_id", kivy_property("NumericProperty", py::int_(0)))
        .attribute("nickname", kivy_property("StringProperty", py::str("")))
        .attribute("email", kivy_property("StringProperty", py::str("")))
        .attribute("online", kivy_property("BooleanProperty", py::bool_(false)))
        .attribute("in_table", kivy_property("BooleanProperty", py::bool_(false)))
        .attribute("font_name", kivy_property("StringProperty", py::str("NotoSansSC-Regular.ttf")))
        .attribute("font_sp", kivy_property("NumericProperty", py::int_(14)))
        .attribute("text_color", kivy_property("ListProperty", opaque_white()))
        .attribute("row_bg_color", kivy_property("ListProperty", opaque_colour(0.18, 0.2, 0.24)))
        .attribute("dot_online_color", kivy_property("ListProperty", opaque_colour(0, 1, 0)))
        .attribute("dot_offline_color", kivy_property("ListProperty", opaque_colour(0.6, 0.6, 0.6)))
        .attribute("table_online_color", kivy_property("ListProperty", opaque_colour(0, 1, 0)))
        .attribute("table_offline_color", kivy_property("ListProperty", opaque_colour(0.6, 0.6, 0.6)))
        .attribute("together_bg_color", kivy_property("ListProperty", opaque_colour(0.45, 0.35, 0.25)))
        .init_with_positional({"language", "btn_bg_color", "btn_text_color"}, &init_row)
        .method("_update_bg", &update_row_background, py::arg("self"))
        .method("bind_data", &bind_data, py::arg("self"), py::kw_only(), py::arg("controller"), py::arg("kind"),
                py::arg("user_id") = 0, py::arg("request_id") = 0, py::arg("nickname") = "", py::arg("email") = "",
                py::arg("current_level") = 1, py::arg("online") = false, py::arg("in_table") = false)
        .method("_apply_visibility", &apply_visibility, py::arg("self"))
        .method("set_styles", &set_styles, py::arg("self"), py::kw_only(), py::arg("font_sp") = py::none(),
                py::arg("text_color") = py::none(), py::arg("row_bg_color") = py::none(),
                py::arg("dot_online_color") = py::none(), py::arg("dot_offline_color") = py::none(),
                py::arg("table_online_color") = py::none(), py::arg("table_offline_color") = py::none())
        .method("_apply_styles", &apply_styles, py::arg("self"))
        .method("_on_together", [](py::object self, py::object, py::object value) {
            // The values are read at the moment of the tick: ticking friend 7, shown as Ann, calls
            // together(True, 7, "Ann").
            call_controller(self, "together", py::make_tuple(value, self.attr("user_id"), self.attr("nickname")));
        }, py::arg("self"), py::arg("checkbox"), py::arg("value"));
    // Each lambda holds its own copy of the entry, whose pointers are string literals and so
    // outlive the loop. The args parameter takes the button that Kivy passes along. Pressing
    // Accept on a row with request_id 12 calls accept(12) on the controller.
    for (const ButtonAction& action : kButtonActions) {
        cls.method(action.handler, [action](py::object self, const py::args&) {
            call_controller(self, action.operation, py::make_tuple(self.attr(action.id)));
        }, py::arg("self"));
    }
    // make_friend_row finds the class under this name through module_name.
    m.attr("FriendRow") = cls.build();
}

}  // namespace quorv::friendpanel
