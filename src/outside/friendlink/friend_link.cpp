/*
 * Builds the Python class FriendLink, whose methods turn one server request each into a tuple that
 * starts with a success flag. A method checks its argument where it has one, then hands the route
 * and body to call(), which sorts the reply into a usable record or a record with a message.
 * Successful bodies pass through the readers of records.hpp before they reach the caller. The only
 * state is the api_client attribute, read again for each request, so a replaced client is used
 * from the next call on.
 */
#include "outside/friendlink/friend_link.hpp"

#include <optional>
#include <string>

#include "outside/friendlink/records.hpp"
#include "outside/friendlink/texts.hpp"
#include "outside/friendlink/values.hpp"
#include "toolkit/class_builder.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/records.hpp"

namespace quorv::friendlink {

namespace {

// What one call brought back: a JSON record on success, the failure's record otherwise.
struct Answer {
    // Test this first: it tells whether the record is the server's data or a {"message": text}
    // record.
    bool ok;
    py::dict record;
};

py::dict message_record(const py::handle& message) {
    py::dict record;
    record["message"] = message;
    return record;
}

// The text a failed reply carries: its "message", "error" or "detail", when that is text.
std::optional<py::str> server_text(const py::handle& body) {
    if (!py::isinstance<py::dict>(body)) return std::nullopt;
    py::dict record = py::reinterpret_borrow<py::dict>(body);
    // The order sets the priority, and a value that is empty or not text is passed over:
    // {"message": "", "detail": "Not found"} gives "Not found".
    for (const char* key : {"message", "error", "detail"}) {
        if (record.contains(key) && PyUnicode_Check(record[key].ptr()) && py::len(record[key]) > 0) {
            return py::reinterpret_borrow<py::str>(record[key]);
        }
    }
    return std::nullopt;
}

Answer call(const py::object& self, const char* method, const char* path, const py::object& body = py::object()) {
    py::object client = self.attr("api_client");
    py::dict options;
    // This tests for a null handle, not for Python truth. An empty record would still be sent,
    // while a call without a body passes no "json" argument at all.
    if (body) options["json"] = body;
    py::object reply = client.attr("request")(method, path, **options);
    const long status = py::int_(reply.attr("status_code")).cast<long>();
    std::optional<py::object> decoded = toolkit::json_body(reply);
    // A 2xx status is not enough: a body that is a list or a number also counts as a failure,
    // because the callers read fields from it by name.
    if (status >= 200 && status < 300 && decoded && py::isinstance<py::dict>(*decoded)) {
        return {true, py::reinterpret_borrow<py::dict>(*decoded)};
    }
    toolkit::log_warning("Friends service call %s %s failed with status %s", method, path, status);
    // The server's own text comes first, whatever the status; this also carries the message of an
    // offline answer, which has status 0. Without such text, a 200 holding a list gives the
    // UnreadableAnswer text, and a 500 gives RefusedWithStatus with 500 filled in.
    if (auto text = decoded ? server_text(*decoded) : std::nullopt) return {false, message_record(*text)};
    if (status >= 200 && status < 300) return {false, message_record(text_for(client, Text::UnreadableAnswer))};
    return {false, message_record(text_for(client, Text::RefusedWithStatus).format(status))};
}

py::object member(const py::dict& record, const char* key) { return toolkit::record_field(record, key, py::none()); }

// The tuple is (ok, error record, friends, tables) and has four members in both outcomes, so
// callers can unpack it before testing the flag.
py::tuple list_friends(py::object self) {
    Answer answer = call(self, "GET", "/friends/");
    if (!answer.ok) return py::make_tuple(false, answer.record, py::list(), py::dict());
    return py::make_tuple(true, py::dict(), friend_records(member(answer.record, "friends")),
                          table_records(member(answer.record, "tables")));
}

// Serves inbox and outbox alike; user_key names the member that holds the other person,
// "from_user" or "to_user".
py::tuple list_requests(const py::object& self, const char* path, const char* user_key) {
    Answer answer = call(self, "GET", path);
    if (!answer.ok) return py::make_tuple(false, answer.record, py::list());
    return py::make_tuple(true, py::dict(), request_items(member(answer.record, "items"), user_key));
}

// Has the two-member shape of a failed action, but is made without sending a request.
py::tuple refusal(const py::object& self, Text text) {
    return py::make_tuple(false, message_record(text_for(self.attr("api_client"), text)));
}

py::tuple action(const py::object& self, const char* path, const char* id_key, const py::handle& id, Text unknown) {
    auto checked = positive_id(id);
    // Text is refused whatever positive_id makes of it, so an id of "12" never reaches the server.
    // What is sent is the checked value, not the caller's object.
    if (!checked || PyUnicode_Check(id.ptr())) return refusal(self, unknown);
    py::dict body;
    body[id_key] = *checked;
    Answer answer = call(self, "POST", path, body);
    return py::make_tuple(answer.ok, answer.ok ? action_result(answer.record) : answer.record);
}

py::tuple send_friend_request(py::object self, py::object email) {
    // The type test must come first, since strip exists only on text. Stripping serves the blank
    // test alone; the address is sent as it was passed.
    if (!PyUnicode_Check(email.ptr()) || py::len(email.attr("strip")()) == 0) return refusal(self, Text::NoAddress);
    py::dict body;
    body["email"] = email;
    Answer answer = call(self, "POST", "/friends/request/", body);
    return py::make_tuple(answer.ok, answer.ok ? action_result(answer.record) : answer.record);
}

}  // namespace

void register_friend_link(py::module_& m) {
    toolkit::ClassBuilder cls("FriendLink", kModuleName, {toolkit::object_type()});
    cls.plain_init([](py::object self, py::object api_client) { self.attr("api_client") = std::move(api_client); },
                   py::arg("self"), py::arg("api_client"))
        .method("list_friends", &list_friends, py::arg("self"))
        .method("list_inbox", [](py::object self) { return list_requests(self, "/friends/inbox/", "from_user"); },
                py::arg("self"))
        .method("list_outbox", [](py::object self) { return list_requests(self, "/friends/outbox/", "to_user"); },
                py::arg("self"))
        .method("send_friend_request", &send_friend_request, py::arg("self"), py::arg("email"));
    struct Action {
        const char* name;
        const char* path;
        const char* id_key;
        Text unknown;
    };
    // Each row becomes one method. Its id_key serves twice, as the key in the request body and as
    // the Python argument name, so changing it changes both.
    for (const Action& a : {Action{"accept_request", "/friends/accept/", "request_id", Text::UnknownRequest},
                            Action{"decline_request", "/friends/decline/", "request_id", Text::UnknownRequest},
                            Action{"cancel_request", "/friends/cancel/", "request_id", Text::UnknownRequest},
                            Action{"unfriend", "/friends/unfriend/", "user_id", Text::UnknownPlayer}}) {
        // The row is captured by copy because the list ends with the loop while the method lives
        // on.
        cls.method(a.name, [a](py::object self, py::object id) { return action(self, a.path, a.id_key, id, a.unknown); },
                   py::arg("self"), py::arg(a.id_key));
    }
    m.attr("FriendLink") = cls.build();
}

}  // namespace quorv::friendlink
