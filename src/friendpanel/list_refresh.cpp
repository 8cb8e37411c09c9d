// FriendsPanel.refresh_all: friends, then incoming and outgoing requests, one row each.
#include <cstdint>
#include <optional>

#include "friendpanel/friendpanel.hpp"
#include "toolkit/records.hpp"
#include "toolkit/shown_text.hpp"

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

Load load(const py::object& self, const char* operation, std::size_t length) {
    py::object result = self.attr("service").attr(operation)();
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

py::object new_row(const py::object& self) {
    return module_name("FriendRow")(py::arg("language") = self.attr("language"),
                                    py::arg("font_name") = self.attr("font_name"),
                                    py::arg("btn_bg_color") = self.attr("btn_bg_color"),
                                    py::arg("btn_text_color") = self.attr("btn_text_color"));
}

// Keeps in together_list only friends just shown who sit at no table; returns those kept.
py::dict keep_chosen_listed(const py::object& self, const py::list& friends) {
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
    return py::dict(chosen);
}

// friend_list holds every friend, for the add-friend check; the rows show the first ones.
void list_friends(const py::object& self, const py::list& friends, py::dict tables, long& rows_built) {
    py::list ids;
    for (py::handle record : friends) ids.append(field(py::reinterpret_borrow<py::dict>(record), "id", py::none()));
    self.attr("friend_list") = ids;
    self.attr("table_available_list") = tables;
    const py::list shown = friends[py::slice(0, static_cast<Py_ssize_t>(kMostRowsPerList), 1)];
    const py::dict chosen = keep_chosen_listed(self, shown);
    for (py::handle item : shown) {
        py::dict record = py::reinterpret_borrow<py::dict>(item);
        py::object row = new_row(self);
        // Ticked before the row gets its controller, so the tick reports nothing.
        if (chosen.contains(field(record, "id", py::none()))) row.attr("ckb_together").attr("active") = true;
        row.attr("bind_data")(py::arg("controller") = self, py::arg("kind") = "friend",
                              py::arg("user_id") = field(record, "id", py::none()),
                              py::arg("nickname") = name_of(record, ""),
                              py::arg("email") = field(record, "email", py::str("")),
                              py::arg("current_level") = field(record, "current_level", py::int_(1)),
                              py::arg("online") = py::bool_(field(record, "online", py::bool_(false))),
                              py::arg("in_table") = py::bool_(field(record, "in_table", py::bool_(false))));
        self.attr("grid").attr("add_widget")(row);
        ++rows_built;
    }
}

void list_requests(const py::object& self, const py::list& items, const char* kind, const char* user_key,
                   long& rows_built) {
    for (py::handle value : items) {
        py::dict item = py::reinterpret_borrow<py::dict>(value);
        py::dict user = as_record(field(item, user_key, py::dict()));
        py::object row = new_row(self);
        row.attr("bind_data")(py::arg("controller") = self, py::arg("kind") = kind,
                              py::arg("request_id") = field(item, "id", py::none()),
                              py::arg("user_id") = field(user, "id", py::none()),
                              py::arg("nickname") = name_of(user, "Unknown"),
                              py::arg("email") = field(user, "email", py::str("")),
                              py::arg("current_level") = field(user, "current_level", py::int_(1)));
        self.attr("grid").attr("add_widget")(row);
        ++rows_built;
    }
}

void refresh_all(py::object self) {
    self.attr("grid").attr("clear_widgets")();
    long rows_built = 0;
    bool all_loaded = true;

    Load friends = load(self, "list_friends", 4);
    if (friends.ok) {
        list_friends(self, records_of(friends.values[0]), as_record(friends.values[1]), rows_built);
    } else {
        report_failure(self, friends, "Failed to load friends");
        all_loaded = false;
    }
    struct Requests {
        const char* operation;
        const char* kind;
        const char* user_key;
        const char* failure;
    };
    for (const Requests& r : {Requests{"list_inbox", "inbox", "from_user", "Failed to load inbox"},
                              Requests{"list_outbox", "outbox", "to_user", "Failed to load outbox"}}) {
        Load requests = load(self, r.operation, 3);
        if (requests.ok) {
            list_requests(self, records_of(requests.values[0], kMostRowsPerList), r.kind, r.user_key, rows_built);
        } else {
            report_failure(self, requests, r.failure);
            all_loaded = false;
        }
    }
    self.attr("apply_theme")();
    if (all_loaded) {
        self.attr("_set_info")(py::str(pick(self, "Loaded {} records", "已加载 {} 行记录")).format(rows_built));
    }
}

}  // namespace

void add_list_refresh(tk::ClassBuilder& cls) { cls.method("refresh_all", &refresh_all, py::arg("self")); }

}  // namespace quorv::friendpanel
