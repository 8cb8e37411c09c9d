// FriendsPanel: handing a new table with the chosen friends, or a chosen table, to the
// table widget that holds the panel; listing the open tables; closing.
#include "friendpanel/friendpanel.hpp"
#include "toolkit/records.hpp"
#include "toolkit/sliced_fill.hpp"

namespace quorv::friendpanel {

namespace {

namespace tk = quorv::toolkit;

// parent.<name> when the parent has it and it can be called.
py::object parent_callback(const py::object& parent, const char* name) {
    // A missing attribute and one that cannot be called both come back as None, so hand_over has a
    // single case to test.
    py::object callback = py::getattr(parent, name, py::none());
    return PyCallable_Check(callback.ptr()) ? callback : py::object(py::none());
}

// Calls the parent's callback with one keyword, or reports its absence there; then the
// panel leaves the parent.
void hand_over(const py::object& self, const char* callback_name, const char* keyword, const py::object& value,
               const char* english_failure, const char* chinese_failure) {
    // The parent is held in a local variable, so it can still be used below even if the callback
    // detaches the panel. A panel without a parent has nowhere to hand the value and does nothing.
    py::object parent = self.attr("parent");
    if (parent.is_none()) return;
    py::object callback = parent_callback(parent, callback_name);
    if (!callback.is_none()) {
        // The keyword's name is known only at run time, so the call goes through a dict:
        // create_table_callback(together_list=...) or join_table_callback(table_id=...).
        py::dict argument;
        argument[keyword] = value;
        callback(**argument);
    } else {
        parent.attr("message_label").attr("text") =
            is_english(self.attr("language")) ? english_failure : chinese_failure;
    }
    // Both branches end here. An exception from the callback skips this line and leaves the panel
    // on screen.
    parent.attr("remove_widget")(self);
}

// An empty choice keeps the panel open with a hint. Otherwise the parent receives the
// together_list object itself, not a copy.
void create_table(py::object self) {
    py::object chosen = self.attr("together_list");
    if (py::len(chosen) == 0) {
        self.attr("_set_info")(pick(self, "Please select at least one friend to play together.", "请至少选择一个好友一起玩。"));
        return;
    }
    hand_over(self, "create_table_callback", "together_list", chosen, "Failed to create table. Please try again later.",
              "创建牌桌失败。请稍后再试。");
}

// Without a table_id the call ends silently and the panel stays; empty text is not None and is
// still handed over.
void join_table(py::object self, py::object table_id) {
    if (table_id.is_none()) return;
    hand_over(self, "join_table_callback", "table_id", table_id, "Failed to join table. Please try again later.",
              "加入牌桌失败。请稍后再试。");
}

using toolkit::as_record;

py::object field(const py::dict& record, const char* key, py::object fallback) {
    return toolkit::record_field(record, key, std::move(fallback));
}

// Takes one (table_id, record) pair as select_table gathers them. The look goes in through the
// constructor and the data through bind_data, where the fallbacks stand in for fields the record
// lacks.
py::object make_table_row(py::object self, py::tuple table) {
    const py::dict record = as_record(table[1]);
    py::object row = module_name("TableRow")(py::arg("language") = self.attr("language"),
                                             py::arg("font_name") = self.attr("font_name"),
                                             py::arg("btn_bg_color") = self.attr("btn_bg_color"),
                                             py::arg("btn_text_color") = self.attr("btn_text_color"));
    row.attr("bind_data")(py::arg("controller") = self, py::arg("table_id") = table[0],
                          py::arg("table_status") = field(record, "table_status", py::str("waiting")),
                          py::arg("host_id") = field(record, "host_id", py::int_(0)),
                          py::arg("host_nickname") = field(record, "host_nickname", py::str("")),
                          py::arg("host_email") = field(record, "host_email", py::str("")),
                          py::arg("host_title_level") = field(record, "host_title_level", py::int_(1)));
    style_row(self, row);
    return row;
}

// The rows are built a few per frame, the first ones before this returns.
void select_table(py::object self) {
    // Stops an earlier fill before the grid is emptied; otherwise its remaining slices could add
    // old rows to the new list.
    tk::cancel_fill(self);
    self.attr("grid").attr("clear_widgets")();
    self.attr("_set_info")(pick(self, "Tables with Available Seats", "可选择加入的牌桌"));
    // A dict is taken as it is and anything else goes through dict(), so None raises here.
    py::dict tables(self.attr("table_available_list"));
    if (py::len(tables) == 0) {
        self.attr("_set_info")(pick(self, "No available tables to join yet.", "暂时没有可以加入的牌桌。"));
        return;
    }
    // The pairs are copied out first, because the fill goes on over later frames, when
    // table_available_list may have changed.
    py::list to_build;
    for (auto [table_id, record] : tables) {
        // Tables past the limit are left out, in the order of the dict.
        if (py::len(to_build) == kMostRowsPerList) break;
        to_build.append(py::make_tuple(table_id, record));
    }
    self.attr("apply_theme")();
    fill_list(self, to_build, make_table_row, kTableRowsPerSlice);
}

// Leaves without calling any callback of the parent; only its message label is told.
void close_panel(py::object self) {
    py::object parent = self.attr("parent");
    if (parent.is_none()) return;
    parent.attr("message_label").attr("text") =
        is_english(self.attr("language")) ? "Friends panel closed." : "好友面板已关闭。";
    parent.attr("remove_widget")(self);
}

}  // namespace

// TableRow reaches join_table by this name through its controller, so renaming it here breaks the
// Join Table button.
void add_table_handover(tk::ClassBuilder& cls) {
    cls.method("close_panel", &close_panel, py::arg("self"))
        .method("create_table", &create_table, py::arg("self"))
        .method("join_table", &join_table, py::arg("self"), py::arg("table_id") = py::none())
        .method("select_table", &select_table, py::arg("self"));
}

}  // namespace quorv::friendpanel
