// The signed-in player's data: profile, progress, saved-game bookkeeping, avatar, feedback.
#include "netclient/client.hpp"
#include "netclient/messages.hpp"
#include "netclient/reading.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::netclient {

using toolkit::log_error;

namespace {

// In each pair the English text comes first and the Chinese second; pick_language chooses one by
// the client's language.
constexpr LocalizedText kAvatarAccepted{"Avatar uploaded successfully.", "头像上传成功"};
constexpr LocalizedText kAvatarRefused{"Avatar upload failed.", "头像上传失败"};
constexpr LocalizedText kAvatarError{"Unexpected error during upload", "头像上传异常"};
constexpr LocalizedText kFeedbackAccepted{"Thank you for your feedback! ", "感谢您的反馈!"};
constexpr LocalizedText kFeedbackRefused{"Feedback submission failed. ", "反馈提交失败"};

// GET of a record that the reply carries as its "user" member.
py::object fetch_user_record(const py::object& self, const char* path, const char* failed_format,
                             const char* error_format) {
    // The body is parsed before the status is looked at, so a body that is not JSON ends in the
    // error handler whatever its status. An offline answer does parse: its status 0 leads to the
    // `failed_format` line and None.
    return guarded([&]() -> py::object {
        py::object reply = call_server(self, "GET", path);
        py::object body = reply.attr("json")();
        // A 200 without a "user" member, or with a null one, gives an empty record, which callers
        // can tell from the None of a failure.
        if (status_of(reply) == 200) return member_or(body, "user", py::dict());
        log_error(failed_format, failure_summary_of(reply, body));
        return py::none();
    }, [&](const py::object& error) -> py::object {
        log_error(error_format, error);
        return py::none();
    });
}

// PATCH of the fields in `body`; on status 200 the reply's "profile" member is kept in the
// client's `attribute` and returned.
py::object patch_profile(const py::object& self, const char* path, const py::dict& body, const char* attribute,
                         const char* failed_format) {
    // Not wrapped in guarded, so an error raised by the call itself reaches the caller. A reply
    // that is not JSON, or is JSON but no record, reads as an empty record and does not raise.
    py::object reply = call_server(self, "PATCH", path, body);
    py::dict data = as_record(json_or_empty(reply));
    if (status_of(reply) == 200) {
        // Only a 200 replaces the kept record; after any other status the attribute holds what it
        // held before. A 200 whose body has no "profile" stores an empty record.
        self.attr(attribute) = member_or(data, "profile", py::dict());
        return self.attr(attribute);
    }
    log_error(failed_format, failure_summary_of(reply, data));
    return py::none();
}

// Sends only the fields that were given. The text fields count as given when they are truthy, so
// an empty string is left out and cannot clear a value on the server. With nickname="" and
// consecutive_login_days=0 the body is just {"consecutive_login_days": 0}.
py::object update_profile_settings(py::object self, py::object app_name, py::object language, py::object avatar,
                                   py::object nickname, py::object last_login_date,
                                   py::object consecutive_login_days) {
    py::dict body;
    for (auto& [key, value] : {std::pair{"app_name", &app_name}, std::pair{"language", &language},
                               std::pair{"avatar", &avatar}, std::pair{"nickname", &nickname},
                               std::pair{"last_login_date", &last_login_date}}) {
        if (truthy(*value)) body[key] = *value;
    }
    // Compared with None rather than tested for truth, because 0 is a real count that has to be
    // sent.
    if (!consecutive_login_days.is_none()) body["consecutive_login_days"] = consecutive_login_days;
    return patch_profile(self, "/profile/update/", body, "profile", "Failed to update profile settings: %s");
}

// The two numbers are sent even when they are 0; an empty id is left out. The answer goes into the
// same `profile` attribute that update_profile_settings fills, so the later of the two calls
// decides what it holds.
py::object update_game_state(py::object self, py::object game_state_id, py::object load_count,
                             py::object game_state_total_score) {
    py::dict body;
    if (truthy(game_state_id)) body["game_state_id"] = game_state_id;
    if (!load_count.is_none()) body["game_state_load_count"] = load_count;
    if (!game_state_total_score.is_none()) body["game_state_total_score"] = game_state_total_score;
    return patch_profile(self, "/profile/gamestate/", body, "profile", "Failed to update game state: %s");
}

py::object update_game_progress(py::object self, py::object records_data, py::object bonus_exp) {
    // An identity test against the default: only the False object itself counts as no bonus. With
    // no records, bonus_exp=0 passes this check and is sent as {"bonus_exp": 0}.
    if (records_data.is_none() && bonus_exp.ptr() == Py_False) {
        toolkit::log_warning("update_game_progress called with no data to update");
        return py::none();
    }
    return guarded([&]() -> py::object {
        // A copy, so the caller's record never gains the "bonus_exp" key.
        py::dict body = truthy(records_data) ? py::dict(py::module_::import("builtins").attr("dict")(records_data))
                                             : py::dict();
        // Written after the copy, so the argument wins over a "bonus_exp" already in the records;
        // it is sent even when it is False.
        body["bonus_exp"] = bonus_exp;
        py::object reply = call_server(self, "PATCH", "/profile/progress/", body);
        // Parsed strictly, unlike in patch_profile: a body that is not JSON raises, is logged as
        // an exception and gives None, and `dataprofile` keeps its old value.
        py::object data = reply.attr("json")();
        if (status_of(reply) == 200) {
            self.attr("dataprofile") = member_or(data, "profile", py::dict());
            return self.attr("dataprofile");
        }
        log_error("Failed to update game progress: %s", failure_summary_of(reply, data));
        return py::none();
    }, [](const py::object& error) -> py::object {
        log_error("Exception during update_game_progress: %s", error);
        return py::none();
    });
}

// Both keys are there in every result; callers put an empty string under the one that does not
// apply, so the Python side can test either without checking for its presence.
py::dict result_record(const py::object& message, const py::object& error) {
    py::dict record;
    record["message"] = message;
    record["error"] = error;
    return record;
}

// Reports the outcome as texts and does not raise for ordinary errors. The two lambdas return
// nothing: they set `message` and `error` by reference, and the record is built once guarded is
// done.
py::object upload_avatar(py::object self, py::object fname, py::object buf, py::object mime) {
    py::object language = self.attr("language");
    py::object message = py::str("");
    py::object error = py::str("");
    py::dict files;
    // The order build_outgoing expects for a multipart part: file name, content, media type.
    files["avatar"] = py::make_tuple(fname, buf, mime);
    guarded([&] {
        py::dict options;
        options["files"] = files;
        // Calls `request` directly because call_server can pass only a JSON body.
        py::object reply = self.attr("request")("POST", "/me/avatar/", **options);
        if (status_of(reply) == 200) {
            message = pick_language(language, kAvatarAccepted);
            return;
        }
        error = pick_language(language, kAvatarRefused);
        // An offline answer has no text: that ends as the upload error below.
        py::object text = reply.attr("text");
        log_error("Upload failed: %s %s", reply.attr("status_code"), body_excerpt(parse_json_or_empty(text)));
    }, [&](const py::object& failure) {
        // Also replaces the refusal text when the failure came after it was set, while the log
        // line was being put together.
        error = pick_language(language, kAvatarError);
        log_error("Exception during avatar upload: %s", failure);
    });
    return result_record(message, error);
}

// Two languages are in play: the argument, "en" when empty, is sent to the server, while the text
// returned follows the client's own `language` attribute.
py::object send_feedback(py::object self, py::object language, py::object subject, py::object message,
                         py::object app_ver, py::object platform) {
    py::dict body;
    body["language"] = truthy(language) ? language : py::str("en");
    body["subject"] = subject;
    body["message"] = message;
    body["app_ver"] = app_ver;
    body["platform"] = platform;
    py::object reply = call_server(self, "POST", "/feedback/", body);
    py::dict data = as_record(json_or_empty(reply));
    py::object client_language = self.attr("language");
    // The body's "ok" decides, not the status: true or 1 is success. A missing "ok", an unreadable
    // body and an offline answer, which holds only "error", all give the refusal text.
    if (equals_true(member(data, "ok"))) return result_record(pick_language(client_language, kFeedbackAccepted), py::str(""));
    return result_record(py::str(""), pick_language(client_language, kFeedbackRefused));
}

}  // namespace

// The None defaults mean "not given" to the update methods, and the false default of bonus_exp is
// the very object update_game_progress tests for.
void add_profile_calls(toolkit::ClassBuilder& cls) {
    cls.method("get_data_profile", [](py::object self) {
            return fetch_user_record(self, "/dataprofile/", "Failed to load profile: %s", "Exception during get_profile: %s");
        }, py::arg("self"))
        .method("get_game_state", [](py::object self) {
            return fetch_user_record(self, "/profile/gamestate/", "Failed to load game state: %s",
                                     "Exception during get_game_state: %s");
        }, py::arg("self"))
        .method("update_profile_settings", &update_profile_settings, py::arg("self"), py::arg("app_name") = py::none(),
                py::arg("language") = py::none(), py::arg("avatar") = py::none(), py::arg("nickname") = py::none(),
                py::arg("last_login_date") = py::none(), py::arg("consecutive_login_days") = py::none())
        .method("update_game_progress", &update_game_progress, py::arg("self"), py::arg("records_data") = py::none(),
                py::arg("bonus_exp") = false)
        .method("update_game_state", &update_game_state, py::arg("self"), py::arg("game_state_id") = py::none(),
                py::arg("load_count") = py::none(), py::arg("game_state_total_score") = py::none())
        .method("upload_avatar", &upload_avatar, py::arg("self"), py::arg("fname"), py::arg("buf"), py::arg("mime"))
        .method("send_feedback", &send_feedback, py::arg("self"), py::arg("language"), py::arg("subject"),
                py::arg("message"), py::arg("app_ver") = "", py::arg("platform") = "");
}

}  // namespace quorv::netclient
