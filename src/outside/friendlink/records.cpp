/*
 * Turns the friends data of server replies into records whose known fields have predictable types.
 * Tables of field names and kinds drive one routine, normalised(), which copies a record and reads
 * each listed field through read_field(). A bad id drops the record and other unreadable fields
 * are left out, with a warning in the log for both. The public functions apply this to friends,
 * tables and requests, while action_result() tidies the reply to an action. The input objects are
 * not changed.
 */
#include "outside/friendlink/records.hpp"

#include <string>

#include "outside/friendlink/values.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::friendlink {

namespace {

using toolkit::log_warning;

// The kind decides both how a value is read and what a failure costs: only an unreadable Id drops
// the whole record.
enum class Kind { Id, Level, Flag, Text };

struct Field {
    const char* name;
    Kind kind;
};

constexpr Field kUserFields[] = {
    {"id", Kind::Id}, {"nickname", Kind::Text}, {"email", Kind::Text}, {"current_level", Kind::Level}};
constexpr Field kFriendFields[] = {{"id", Kind::Id},
                                   {"nickname", Kind::Text},
                                   {"email", Kind::Text},
                                   {"current_level", Kind::Level},
                                   {"online", Kind::Flag},
                                   {"in_table", Kind::Flag}};
// The table's own id is not listed, because it is the key under which the record is stored.
constexpr Field kTableFields[] = {{"table_status", Kind::Text},
                                  {"host_id", Kind::Id},
                                  {"host_nickname", Kind::Text},
                                  {"host_email", Kind::Text},
                                  {"host_title_level", Kind::Level}};
// The nested user is not listed here; request_items reads it separately with kUserFields.
constexpr Field kItemFields[] = {{"id", Kind::Id}};

std::string type_name(const py::handle& value) {
    return py::str(py::type::handle_of(value).attr("__name__")).cast<std::string>();
}

// The value of `field` in the panel's kind, or nothing when it cannot be read.
std::optional<py::object> read_field(Kind kind, const py::handle& value) {
    // None counts as a readable value, so an id of None stays and does not drop the record. Flags
    // are the exception: they go on to flag_of and always end up as True or False.
    if (value.is_none() && kind != Kind::Flag) return py::none();
    switch (kind) {
        case Kind::Id:
            if (auto id = positive_id(value)) return *id;
            return std::nullopt;
        case Kind::Level:
            if (auto level = level_number(value)) return *level;
            return std::nullopt;
        case Kind::Flag:
            return py::bool_(flag_of(value));
        case Kind::Text:
            if (PyUnicode_Check(value.ptr())) return py::reinterpret_borrow<py::object>(value);
            // Whole numbers are accepted as text, 42 becoming "42". In Python a bool is also an
            // int, so it has to be excluded or True would show up as the text "True".
            if (PyLong_Check(value.ptr()) && !PyBool_Check(value.ptr())) return py::str(value);
            return std::nullopt;
    }
    return std::nullopt;
}

// A copy of `record` with its known fields read; nothing when an id cannot be read. A
// field of another kind that cannot be read is left out, so the panel's fallback shows.
template <std::size_t N>
std::optional<py::dict> normalised(const py::handle& record, const Field (&fields)[N], const char* what) {
    if (!py::isinstance<py::dict>(record)) {
        log_warning("Friends service dropped a %s entry that is no record (%s)", what, type_name(record));
        return std::nullopt;
    }
    // The copy keeps the reply's body unchanged and carries along fields that the table does not
    // list. It is shallow, so nested records are still shared with the original.
    py::dict out = py::reinterpret_borrow<py::dict>(record).attr("copy")();
    for (const Field& field : fields) {
        // An absent field stays absent and causes no warning.
        if (!out.contains(field.name)) continue;
        py::object value = out[field.name];
        auto read = read_field(field.kind, value);
        if (read) {
            out[field.name] = *read;
            continue;
        }
        if (field.kind == Kind::Id) {
            log_warning("Friends service dropped a %s record whose %s is %s", what, field.name, toolkit::py_repr(value));
            return std::nullopt;
        }
        log_warning("Friends service left out the %s of a %s record (%s)", field.name, what, type_name(value));
        // Removing an entry here is possible because the loop runs over the field table, not over
        // the record.
        out.attr("pop")(field.name);
    }
    return out;
}

py::list as_list(const py::handle& value, const char* what) {
    if (PyList_Check(value.ptr())) return py::reinterpret_borrow<py::list>(value);
    // None, which is also what a missing member gives, means an empty list without a warning; any
    // other type is logged.
    if (!value.is_none()) log_warning("Friends service read a %s list that is no list (%s)", what, type_name(value));
    return py::list();
}

}  // namespace

py::list friend_records(const py::handle& friends) {
    py::list out;
    for (py::handle record : as_list(friends, "friend")) {
        // Dropped records leave no gap, and the rest keep the server's order.
        if (auto friend_record = normalised(record, kFriendFields, "friend")) out.append(*friend_record);
    }
    return out;
}

py::dict table_records(const py::handle& tables) {
    py::dict out;
    if (!py::isinstance<py::dict>(tables)) {
        if (!tables.is_none()) log_warning("Friends service read tables that are no record (%s)", type_name(tables));
        return out;
    }
    for (auto [table_id, record] : py::reinterpret_borrow<py::dict>(tables)) {
        // Keys are turned into text, so a table stored under 7 is found under "7".
        if (auto table = normalised(record, kTableFields, "table")) out[py::str(table_id)] = *table;
    }
    return out;
}

py::list request_items(const py::handle& items, const char* user_key) {
    py::list out;
    for (py::handle record : as_list(items, "request")) {
        auto item = normalised(record, kItemFields, "request");
        if (!item) continue;
        // A request without a user, or with None there, is kept as it is. One whose user is
        // present but unreadable is dropped whole, so a user that remains is either None or a
        // checked record.
        if (item->contains(user_key) && !(*item)[user_key].is_none()) {
            auto user = normalised((*item)[user_key], kUserFields, "user");
            if (!user) continue;
            (*item)[user_key] = *user;
        }
        out.append(*item);
    }
    return out;
}

py::dict action_result(const py::dict& body) {
    py::dict out = body.attr("copy")();
    if (out.contains("message")) {
        py::object message = out["message"];
        // The caller can treat a message that is present as text: None becomes "" and 5 becomes
        // "5".
        if (!PyUnicode_Check(message.ptr())) out["message"] = message.is_none() ? py::str("") : py::str(message);
    }
    // The flag is converted only when the server sent it, so its absence can still be told from
    // False.
    if (out.contains("exists")) out["exists"] = py::bool_(flag_of(out["exists"]));
    return out;
}

}  // namespace quorv::friendlink
