// FriendsPanel.refresh_all: friends, then incoming and outgoing requests, loaded on the panel's
// worker and listed one row each on the UI thread.
#include <cstdint>

#include "friendpanel/friendpanel.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/records.hpp"
#include "toolkit/shown_text.hpp"
#include "toolkit/sliced_fill.hpp"

namespace quorv::friendpanel {

namespace {

namespace tk = quorv::toolkit;

using toolkit::as_record;

py::object field(const py::dict& record, const char* key, py::object fallback) {
    return toolkit::record_field(record, key, std::move(fallback));
}

// The name a row is given: the nickname, else the e-mail address, else `fallback`, each
// counted as given when its key is there.
py::object name_of(const py::dict& record, const char* fallback) {
    return field(record, "nickname", field(record, "email", py::str(fallback)));
}

// What one load gave: ok, err and the values after them, or nothing for a result that is no
// tuple of `length`.
struct Load {
    bool ok = false;
    py::dict err;
    py::tuple values;
};

// One result of `lists`: the `index`th of the loads.
Load load(const py::tuple& lists, std::size_t index, std::size_t length) {
    py::object result = lists[index];
    Load out;
    if (!PyTuple_Check(result.ptr()) || py::len(result) != length) return out;
    py::tuple parts = py::reinterpret_borrow<py::tuple>(result);
    out.ok = py::bool_(parts[0]);
    out.err = as_record(parts[1]);
    out.values = py::reinterpret_steal<py::tuple>(PyTuple_GetSlice(parts.ptr(), 2, static_cast<Py_ssize_t>(length)));
    return out;
}

void report_failure(const py::object& self, const Load& failed, const char* fallback) {
    py::object message = field(failed.err, "message", py::none());
    self.attr("_set_info")(py::bool_(message) ? tk::shown_text(message, tk::OutsideText::Notice) : py::str(fallback));
}

// The records among `values`, the first `most` of them.
py::list records_of(const py::handle& values, std::size_t most = SIZE_MAX) {
    py::list out;
    if (!PyList_Check(values.ptr()) && !PyTuple_Check(values.ptr())) return out;
    for (py::handle value : values) {
        if (out.size() == most) break;
        if (py::isinstance<py::dict>(value)) out.append(value);
    }
    return out;
}

// Keeps in together_list only friends about to be shown who sit at no table.
void keep_chosen_listed(const py::object& self, const py::list& friends) {
    py::dict free_friends;
    for (py::handle record : friends) {
        py::dict friend_record = py::reinterpret_borrow<py::dict>(record);
        if (!py::bool_(field(friend_record, "in_table", py::bool_(false)))) {
            free_friends[field(friend_record, "id", py::none())] = py::none();
        }
    }
    py::object chosen = self.attr("together_list");
    for (py::handle user_id : py::list(chosen)) {
        if (!free_friends.contains(user_id)) chosen.attr("pop")(user_id);
    }
}

// A row of the list to be built: its kind, the record it shows and, for a request, the id of
// the request.
py::tuple row_to_build(const char* kind, const py::dict& person, const py::object& request_id = py::none()) {
    return py::make_tuple(kind, person, request_id);
}

// friend_list holds every friend, for the add-friend check; the rows show the first ones.
void list_friends(const py::object& self, const py::list& friends, py::dict tables, py::list& to_build) {
    py::list ids;
    for (py::handle record : friends) ids.append(field(py::reinterpret_borrow<py::dict>(record), "id", py::none()));
    self.attr("friend_list") = ids;
    self.attr("table_available_list") = tables;
    const py::list shown = friends[py::slice(0, static_cast<Py_ssize_t>(kMostRowsPerList), 1)];
    keep_chosen_listed(self, shown);
    for (py::handle record : shown) to_build.append(row_to_build("friend", py::reinterpret_borrow<py::dict>(record)));
}

void list_requests(const py::list& items, const char* kind, const char* user_key, py::list& to_build) {
    for (py::handle value : items) {
        py::dict item = py::reinterpret_borrow<py::dict>(value);
        to_build.append(row_to_build(kind, as_record(field(item, user_key, py::dict())), field(item, "id", py::none())));
    }
}

py::object make_friend_row(py::object self, py::tuple to_build) {
    const py::str kind = to_build[0];
    const py::dict person = to_build[1];
    py::object row = module_name("FriendRow")(py::arg("language") = self.attr("language"),
                                              py::arg("font_name") = self.attr("font_name"),
                                              py::arg("btn_bg_color") = self.attr("btn_bg_color"),
                                              py::arg("btn_text_color") = self.attr("btn_text_color"));
    if (kind.equal(py::str("friend"))) {
        // Ticked before the row gets its controller, so the tick reports nothing.
        py::object user_id = field(person, "id", py::none());
        if (self.attr("together_list").contains(user_id)) row.attr("ckb_together").attr("active") = true;
        row.attr("bind_data")(py::arg("controller") = self, py::arg("kind") = kind, py::arg("user_id") = user_id,
                              py::arg("nickname") = name_of(person, ""),
                              py::arg("email") = field(person, "email", py::str("")),
                              py::arg("current_level") = field(person, "current_level", py::int_(1)),
                              py::arg("online") = py::bool_(field(person, "online", py::bool_(false))),
                              py::arg("in_table") = py::bool_(field(person, "in_table", py::bool_(false))));
    } else {
        row.attr("bind_data")(py::arg("controller") = self, py::arg("kind") = kind,
                              py::arg("request_id") = to_build[2],
                              py::arg("user_id") = field(person, "id", py::none()),
                              py::arg("nickname") = name_of(person, "Unknown"),
                              py::arg("email") = field(person, "email", py::str("")),
                              py::arg("current_level") = field(person, "current_level", py::int_(1)));
    }
    style_row(self, row);
    return row;
}

void refresh_all(py::object self) {
    start_panel_call(self, "The friends lists' load",
                     tk::bind_partial(py::cpp_function(&load_lists, py::name("load_lists")), self.attr("service")),
                     tk::bind_partial(py::cpp_function(&show_lists, py::name("show_lists")), self), kFriendsLoadFailure);
}

}  // namespace

py::tuple load_lists(const py::object& service) {
    py::object friends = service.attr("list_friends")();
    py::object inbox = service.attr("list_inbox")();
    return py::make_tuple(friends, inbox, service.attr("list_outbox")());
}

// The rows are built a few per frame, the first ones before this returns.
void show_lists(const py::object& self, const py::tuple& lists) {
    tk::cancel_fill(self);
    self.attr("grid").attr("clear_widgets")();
    py::list to_build;
    bool all_loaded = true;

    Load friends = load(lists, 0, 4);
    if (friends.ok) {
        list_friends(self, records_of(friends.values[0]), as_record(friends.values[1]), to_build);
    } else {
        report_failure(self, friends, kFriendsLoadFailure);
        all_loaded = false;
    }
    struct Requests {
        std::size_t index;
        const char* kind;
        const char* user_key;
        const char* failure;
    };
    for (const Requests& r : {Requests{1, "inbox", "from_user", "Failed to load inbox"},
                              Requests{2, "outbox", "to_user", "Failed to load outbox"}}) {
        Load requests = load(lists, r.index, 3);
        if (requests.ok) {
            list_requests(records_of(requests.values[0], kMostRowsPerList), r.kind, r.user_key, to_build);
        } else {
            report_failure(self, requests, r.failure);
            all_loaded = false;
        }
    }
    self.attr("apply_theme")();
    fill_list(self, to_build, make_friend_row, kFriendRowsPerSlice);
    if (all_loaded) {
        self.attr("_set_info")(py::str(pick(self, "Loaded {} records", "已加载 {} 行记录")).format(py::len(to_build)));
    }
}

void add_list_refresh(tk::ClassBuilder& cls) { cls.method("refresh_all", &refresh_all, py::arg("self")); }

}  // namespace quorv::friendpanel
