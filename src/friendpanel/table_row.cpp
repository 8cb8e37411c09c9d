// TableRow: one open table: its host, the host's title and the table's status, with the
// Join Table and Add Friend buttons handed to the panel.
#include <iterator>

#include "friendpanel/friendpanel.hpp"
#include "toolkit/kivy_values.hpp"
#include "toolkit/metrics.hpp"
#include "toolkit/records.hpp"
#include "toolkit/shown_text.hpp"

namespace quorv::friendpanel {

namespace {

namespace tk = quorv::toolkit;

// Ordered from the lowest level to the highest: level n stands at index n - 1, so level 1 is
// "Novice" and level 13 is "Grand Master". The Chinese table must keep the same order.
constexpr const char* kTitlesEnglish[] = {"Novice",    "Beginner",  "Apprentice", "Adept",    "Advanced",
                                          "Expert",    "Master I",  "Master II",  "Master III", "Master IV",
                                          "Master V",  "Master VI", "Grand Master"};
constexpr const char* kTitlesChinese[] = {"新手上路",     "初出茅庐",     "小试牛刀",      "渐入佳境",     "资深专家",
                                          "心领神会",     "炉火纯青 I",   "炉火纯青 II",  "炉火纯青 III", "炉火纯青 IV",
                                          "炉火纯青 V",   "炉火纯青 VI",  "登峰造极"};
// Sets the upper limit in title_level and the array size that titles() accepts, so a title added
// to both tables extends the range by itself.
constexpr long kTitleCount = std::size(kTitlesEnglish);

// Attribute names of the three labels, in the order init_row adds them to the row; apply_styles
// goes through the same list.
constexpr const char* kLabels[] = {"name_label", "title_label", "status_label"};

// Python's bool is a subclass of int and would pass PyLong_Check, so True and False are ruled out
// separately.
bool is_number(const py::handle& value) {
    return (PyLong_Check(value.ptr()) || PyFloat_Check(value.ptr())) && !PyBool_Check(value.ptr());
}

// A missing value (none, empty text, zero) or one of another kind gives `fallback`.
py::object number_or(const py::handle& value, long fallback) {
    // With a fallback of 1, the value 7 stays 7, while 0, None, True and the text "7" all give 1.
    // The type is tested first, so the truth test runs on numbers alone.
    if (!is_number(value) || !py::bool_(py::reinterpret_borrow<py::object>(value))) return py::int_(fallback);
    return py::reinterpret_borrow<py::object>(value);
}

// Emptiness is judged after the conversion to text, not on the value as it came.
py::str text_or(const py::handle& value, const char* fallback) {
    py::str text = text_of(value);
    return py::len(text) > 0 ? text : py::str(fallback);
}

// A title level as the tables count it: the whole part, 1 to 13; beyond them the nearest.
long title_level(const py::handle& value) {
    // The clamp keeps the index level - 1 inside the title tables: a level of 20 becomes 13 and
    // reads index 12.
    return static_cast<long>(toolkit::whole_number_clamped(value, 1, kTitleCount, 1));
}

// Builds the Python list kept as a class attribute. The parameter is a reference to an array of
// exactly kTitleCount entries, so a table of another length does not compile.
py::list titles(const char* const (&table)[kTitleCount]) {
    py::list out;
    for (const char* title : table) out.append(title);
    return out;
}

// Copies the row's style properties to its widgets. Setting a property alone does not restyle the
// labels here, so init_row, bind_data and set_styles each finish with this call. The labels and
// both buttons must already exist.
void apply_styles(py::object self) {
    self.attr("_bg_color_instr").attr("rgba") = self.attr("row_bg_color");
    for (const char* label : kLabels) {
        self.attr(label).attr("font_size") = self.attr("font_sp");
        self.attr(label).attr("color") = self.attr("text_color");
    }
    // Button text is a fifth larger than the label text: the default 14 gives 16.8.
    const double buttons = self.attr("font_sp").cast<double>() * 1.2;
    for (const char* button : {"btn_join_table", "btn_add_friend"}) self.attr(button).attr("font_size") = buttons;
}

// Stores the cleaned values in the row's properties first, then writes the labels from them. It
// can run again on the same row, since each property and label it handles is overwritten.
void bind_data(py::object self, py::object controller, py::object table_id, py::object table_status,
               py::object host_id, py::object host_nickname, py::object host_email, py::object host_title_level) {
    // The button handlers send their calls to this object, so it has to be set before either
    // button can have an effect.
    self.attr("controller") = controller;
    self.attr("host_id") = number_or(host_id, 1);
    self.attr("table_id") = text_of(table_id);
    self.attr("table_status") = text_or(table_status, "waiting");
    // The nickname comes from outside, so it passes through tk::shown_text before it is stored,
    // and the label reads the stored form. The fallback is chosen first, so an empty name shows as
    // "Player ".
    self.attr("host_nickname") = tk::shown_text(text_or(host_nickname, "Player "), tk::OutsideText::Name);
    self.attr("host_email") = text_of(host_email);
    const long level = title_level(host_title_level);
    self.attr("host_title_level") = level;
    const bool chinese = is_chinese(self.attr("language"));
    // The list is looked up on the row, so a list set on a subclass or instance takes precedence.
    // Such a list needs at least 13 titles, as the index can reach 12.
    py::list table = self.attr(chinese ? "player_level_titles_ch" : "player_level_titles_en");
    // Only the exact text "started" counts as started; any other status, known or not, is shown as
    // waiting.
    const bool started = py::str(self.attr("table_status")).equal(py::str("started"));
    // The nickname is passed as an argument and is not part of the pattern, so braces in it are
    // shown as they are.
    self.attr("name_label").attr("text") =
        py::str("{}{} ").format(chinese ? "牌桌管理员：" : "Table host: ", self.attr("host_nickname"));
    self.attr("title_label").attr("text") = py::str("{}{} ").format(chinese ? "管理员称号：" : "Host title: ", table[level - 1]);
    self.attr("status_label").attr("text") =
        py::str(chinese ? "牌桌状态：" : "Table status: ") +
        py::str(started ? pick(self, "Started", "已开局") : pick(self, "Waiting", "等待中"));
    apply_styles(self);
}

// The values must be stored before apply_styles runs, because it reads them back from the
// properties and takes no arguments.
void set_styles(py::object self, py::object font_sp, py::object text_color, py::object row_bg_color) {
    store_given_styles(self, {{"font_sp", font_sp}, {"text_color", text_color}, {"row_bg_color", row_bg_color}});
    apply_styles(self);
}

py::object text_label(const py::object& self) {
    py::object label = module_name("Label")(py::arg("size_hint") = py::make_tuple(0.2, 1), py::arg("text") = "",
                                            py::arg("halign") = "left", py::arg("valign") = "middle",
                                            py::arg("font_name") = self.attr("font_name"),
                                            py::arg("color") = self.attr("text_color"));
    // Kivy aligns text within text_size, not within the widget, so text_size has to follow the
    // label's size for "left" and "middle" to take effect.
    label.attr("bind")(py::arg("size") = label.attr("setter")("text_size"));
    return label;
}

// The size hint given here is provisional: init_row replaces it when it puts the button into the
// actions box.
py::object row_button(const py::object& self, const char* english, const char* chinese) {
    py::object button = module_name("RoundedButtonImg")(py::arg("text") = pick(self, english, chinese),
                                                        py::arg("size_hint") = py::make_tuple(0.5, 1),
                                                        py::arg("color") = self.attr("btn_text_color"));
    button.attr("set_bg_color")(self.attr("btn_bg_color"));
    return button;
}

// The base initialiser runs first, because the labels and buttons below read properties such as
// font_name and btn_text_color from the row. The width hints add up to the whole row: three labels
// of 0.2, a gap of 0.05 and 0.35 for the buttons.
void init_row(py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
    init_row_base(self, kwargs, super_init, tk::dp(5), tk::dp(5));
    for (const char* label : kLabels) {
        self.attr(label) = text_label(self);
        self.attr("add_widget")(self.attr(label));
    }
    // An empty label that serves as the gap between the status and the buttons.
    self.attr("add_widget")(module_name("Label")(py::arg("size_hint") = py::make_tuple(0.05, 1)));
    py::object actions = module_name("BoxLayout")(py::arg("orientation") = "horizontal", py::arg("spacing") = tk::dp(6),
                                                  py::arg("size_hint") = py::make_tuple(0.35, 1));
    self.attr("actions") = actions;
    self.attr("add_widget")(actions);
    self.attr("btn_join_table") = row_button(self, "Join Table", "加入牌桌");
    self.attr("btn_add_friend") = row_button(self, "Add Friend", "添加好友");
    // Kivy passes the released button to the handler, which is why _on_join and _on_add_friend
    // accept extra arguments and ignore them.
    self.attr("btn_join_table").attr("bind")(py::arg("on_release") = self.attr("_on_join"));
    self.attr("btn_add_friend").attr("bind")(py::arg("on_release") = self.attr("_on_add_friend"));
    // Equal hints of 1 make the two buttons share the width of the actions box evenly.
    for (const char* button : {"btn_join_table", "btn_add_friend"}) {
        self.attr(button).attr("size_hint") = py::make_tuple(1, 1);
        actions.attr("add_widget")(self.attr(button));
    }
    // Has to come last, since it touches all three labels and both buttons by name.
    apply_styles(self);
}

}  // namespace

// The module must already hold BoxLayout, which is read here as the base class.
void declare_table_row(py::module_& m) {
    using tk::kivy_property;
    tk::ClassBuilder cls("TableRow", kModuleName, {m.attr("BoxLayout")});
    // Kivy's StringProperty refuses a value that is not text and NumericProperty refuses None, so
    // bind_data converts what it gets before storing it.
    cls.attribute("controller", kivy_property("ObjectProperty", py::none()))
        .attribute("table_id", kivy_property("StringProperty", py::str("")))
        .attribute("table_status", kivy_property("StringProperty", py::str("")))
        .attribute("host_id", kivy_property("NumericProperty", py::int_(1)))
        .attribute("host_nickname", kivy_property("StringProperty", py::str("")))
        .attribute("host_email", kivy_property("StringProperty", py::str("")))
        .attribute("host_title_level", kivy_property("NumericProperty", py::int_(1)))
        .attribute("font_name", kivy_property("StringProperty", py::str("NotoSansSC-Regular.ttf")))
        .attribute("font_sp", kivy_property("NumericProperty", py::int_(14)))
        .attribute("text_color", kivy_property("ListProperty", opaque_white()))
        .attribute("row_bg_color", kivy_property("ListProperty", tk::opaque_colour(0.18, 0.2, 0.24)))
        .attribute("player_level_titles_en", titles(kTitlesEnglish))
        .attribute("player_level_titles_ch", titles(kTitlesChinese))
        .init_with_positional({"language", "btn_bg_color", "btn_text_color"}, &init_row)
        .method("_update_bg", &update_row_background, py::arg("self"))
        .method("bind_data", &bind_data, py::arg("self"), py::kw_only(), py::arg("controller"),
                py::arg("table_id") = py::none(), py::arg("table_status") = "", py::arg("host_id") = 0,
                py::arg("host_nickname") = "", py::arg("host_email") = "", py::arg("host_title_level") = 1)
        .method("set_styles", &set_styles, py::arg("self"), py::kw_only(), py::arg("font_sp") = py::none(),
                py::arg("text_color") = py::none(), py::arg("row_bg_color") = py::none())
        .method("_apply_styles", &apply_styles, py::arg("self"))
        .method("_on_join", [](py::object self, const py::args&) {
            // Sends the table_id as bind_data stored it, that is, as text even when the table list
            // used a number.
            call_controller(self, "join_table", py::make_tuple(self.attr("table_id")));
        }, py::arg("self"))
        .method("_on_add_friend", [](py::object self, const py::args&) {
            // The friend request names the host by the stored id and e-mail, so it depends on
            // bind_data having run.
            call_controller(self, "_on_send", py::make_tuple(self.attr("host_id"), self.attr("host_email")));
        }, py::arg("self"));
    // make_table_row asks for the class by this name.
    m.attr("TableRow") = cls.build();
}

}  // namespace quorv::friendpanel
