// The leaderboard and the online tables. Every call returns a record: the reply's body on
// status 200, an error record of the call's shape otherwise.
#include <string>

#include "netclient/client.hpp"
#include "netclient/path_ids.hpp"
#include "netclient/reading.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::netclient {

using toolkit::log_error;

namespace {

// The reply to a call on `path_start + id + path_end`, or, when `id` cannot stand in a
// path, the offline answer of a call that failed before anything was sent.
py::object call_with_id(const py::object& self, const char* method, const char* path_start, const py::object& id,
                        const char* path_end, const py::object& json_body = py::object()) {
    auto segment = path_id(id);
    // The offline answer has status 0 and a body of {"error": message}, so the result helpers
    // below treat it like any other failed reply and callers need no separate check.
    if (!segment) return localized_offline_answer(self, "unexpected_error");
    // The three parts are joined as they are, so the fixed parts must bring their own slashes:
    // "/table/join/", a segment of "7" and "/" give "/table/join/7/".
    return call_server(self, method, py::str(path_start + *segment + path_end), json_body);
}

// The body as a record: JSON objects as they are, anything else (not JSON, a list, a
// number) as the empty record.
py::dict decoded_record(const py::object& reply) { return as_record(json_or_empty(reply)); }

// Fixed-text operations: the body on 200; otherwise a log line (when the operation has
// one) and {"ok": False, "message": "", "error": fixed text}.
py::dict fixed_text_result(const py::object& reply, const char* log_format, const char* fixed_error) {
    // The body is decoded ahead of the status test because both outcomes need it, as the result or
    // for the log line. A 200 whose body is no JSON object thus yields an empty record, without an
    // "ok" key.
    py::dict body = decoded_record(reply);
    if (status_of(reply) == 200) return body;
    // The server's own explanation reaches only the log; the record returned below carries the
    // fixed text instead. A null format turns logging off for the operation.
    if (log_format != nullptr) log_error(log_format, failure_summary_of(reply, body));
    py::dict record;
    record["ok"] = false;
    record["message"] = "";
    record["error"] = fixed_error;
    return record;
}

// Decode-first operations: the body on 200; otherwise a log line and the error record
// that `make_error(body)` builds.
template <typename MakeError>
py::dict decode_first_result(const py::object& reply, const char* log_format, MakeError&& make_error) {
    py::dict body = decoded_record(reply);
    if (status_of(reply) == 200) return body;
    log_error(log_format, failure_summary_of(reply, body));
    // The builder receives the decoded body, so the server's error can be passed on. That body may
    // be empty, and the builder has to cope with missing keys.
    return make_error(body);
}

py::dict single(const char* key, const py::object& value) {
    py::dict body;
    body[key] = value;
    return body;
}

py::dict pair(const char* first_key, const py::object& first, const char* second_key, const py::object& second) {
    py::dict body = single(first_key, first);
    body[second_key] = second;
    return body;
}

// The count travels in the query string, so this call goes straight to call_server and does not
// use the path check that table ids pass through.
py::object get_leaderboard(py::object self, py::object num_to_show, py::object is_around_me) {
    const char* start = truthy(is_around_me) ? "/leaderboard/aroundme/?num_to_show=" : "/leaderboard/?num_to_show=";
    // Python's own formatting inserts the count, so the number 20 and the text "20" both end in
    // "?num_to_show=20".
    py::object path = py::str("{}{}").format(start, num_to_show);
    return fixed_text_result(call_server(self, "GET", path), "Failed to fetch leaderboard: %s",
                             "Failed to fetch leaderboard.");
}

py::object create_game_table(py::object self, py::object together_list) {
    // A missing or empty list leaves the key out altogether; the request then carries an empty
    // record, not a null list.
    py::dict body = truthy(together_list) ? single("together_list", together_list) : py::dict();
    return fixed_text_result(call_server(self, "POST", "/table/create/", body), "Failed to create game table: %s",
                             "Failed to create game table.");
}

py::object join_game_table(py::object self, py::object table_id) {
    // The null log format makes a failed join silent in the log; the caller still receives the
    // error record.
    return fixed_text_result(call_with_id(self, "POST", "/table/join/", table_id, "/"), nullptr,
                             "Failed to join game table.");
}

py::object leave_game_table(py::object self, py::object table_id) {
    return fixed_text_result(call_with_id(self, "POST", "/table/leave/", table_id, "/"),
                             "Failed to leave game table: %s", "Failed to leave game table.");
}

// Both values are sent whether or not the caller gave them: host_id defaults to None and the
// nickname to "Player", so the two keys are present in each request.
py::object decline_game_table(py::object self, py::object table_id, py::object host_id, py::object user_nickname) {
    return fixed_text_result(call_with_id(self, "POST", "/table/decline/", table_id, "/",
                                          pair("host_id", host_id, "user_nickname", user_nickname)),
                             "Failed to decline game table: %s", "Failed to decline game table.");
}

py::object request_join_game_table(py::object self, py::object table_id, py::object nickname) {
    return fixed_text_result(call_with_id(self, "POST", "/table/request-join/", table_id, "/",
                                          single("nickname", nickname)),
                             "Failed to request join game table: %s", "Failed to request join game table.");
}

// The path carries the id of the join request here, not that of a table.
py::object respond_join_request(py::object self, py::object request_id, py::object decision) {
    return fixed_text_result(call_with_id(self, "POST", "/table/respond-join/", request_id, "/",
                                          single("decision", decision)),
                             "Failed to respond to join request: %s", "Failed to respond to join request.");
}

// This goes through the decode-first helper because its error record prefers the server's text to
// a fixed one.
py::object send_table_message(py::object self, py::object table_id, py::object sender_nickname, py::object message) {
    py::object reply = call_with_id(self, "POST", "/table/chat/", table_id, "/",
                                    pair("sender_nickname", sender_nickname, "message", message));
    return decode_first_result(reply, "Failed to send table message: %s", [](const py::dict& body) {
        py::object error = member(body, "error");
        py::dict record = pair("ok", py::bool_(false), "message", py::str(""));
        // An "error" that is missing or empty gives way to the fixed text: {"error": "Too long"}
        // is passed on as "Too long", while {"error": ""} becomes "Failed to send table message.".
        // For an id that cannot stand in a path, the text of the offline answer comes through
        // here.
        record["error"] = truthy(error) ? error : py::str("Failed to send table message.");
        return record;
    });
}

// The id sits in the middle of this path, which is why call_with_id takes both a start and an end.
py::object get_table_human_players(py::object self, py::object table_id) {
    py::object reply = call_with_id(self, "GET", "/table/", table_id, "/human_players/");
    return decode_first_result(reply, "Failed to get table human players: %s", [](const py::dict& body) {
        // The empty list lets a caller loop over "players" without first testing "ok".
        py::dict record = pair("ok", py::bool_(false), "players", py::list());
        // No fixed text stands in when the body has no error, so a caller should not count on
        // finding text under this key.
        record["error"] = member(body, "error");
        return record;
    });
}

py::object mute_table_player(py::object self, py::object table_id, py::object muted_id, py::object muted_name) {
    py::object reply = call_with_id(self, "POST", "/table/", table_id, "/mute_player/",
                                    pair("muted_id", muted_id, "muted_name", muted_name));
    return decode_first_result(reply, "Failed to mute table player: %s", [](const py::dict& body) {
        // "muted" is given as False on failure, so code that reads only this key does not take a
        // failed call for a mute.
        py::dict record = pair("ok", py::bool_(false), "muted", py::bool_(false));
        record["error"] = member(body, "error");
        return record;
    });
}

}  // namespace

// Defaults are fixed once, at registration, and apply only to calls from Python; the C++ functions
// above take every argument. A name changed here breaks Python callers that pass it as a keyword.
void add_table_calls(toolkit::ClassBuilder& cls) {
    cls.method("get_leaderboard", &get_leaderboard, py::arg("self"), py::arg("num_to_show") = 20,
               py::arg("is_around_me") = false)
        .method("create_game_table", &create_game_table, py::arg("self"), py::arg("together_list") = py::none())
        .method("join_game_table", &join_game_table, py::arg("self"), py::arg("table_id"))
        .method("leave_game_table", &leave_game_table, py::arg("self"), py::arg("table_id"))
        .method("decline_game_table", &decline_game_table, py::arg("self"), py::arg("table_id"),
                py::arg("host_id") = py::none(), py::arg("user_nickname") = "Player")
        .method("request_join_game_table", &request_join_game_table, py::arg("self"), py::arg("table_id"),
                py::arg("nickname") = "Player")
        .method("respond_join_request", &respond_join_request, py::arg("self"), py::arg("request_id"),
                py::arg("decision"))
        .method("send_table_message", &send_table_message, py::arg("self"), py::arg("table_id"),
                py::arg("sender_nickname"), py::arg("message"))
        .method("get_table_human_players", &get_table_human_players, py::arg("self"), py::arg("table_id"))
        .method("mute_table_player", &mute_table_player, py::arg("self"), py::arg("table_id"), py::arg("muted_id"),
                py::arg("muted_name"));
}

}  // namespace quorv::netclient
