// The chosen avatar file, decoded on a worker, rendered on the UI thread (it draws through the
// toolkit's textures) and sent to the server from a worker, whose name for it the settings then
// take; failures go to the message line.
#include "quorvan/account_calls.hpp"
#include "quorvan/handler_guard.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popups.hpp"
#include "toolkit/background_call.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/records.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::popups {

namespace {

namespace tk = quorv::toolkit;

// The local seat's avatar picture on the table, or None without a table screen.
py::object seat_picture() {
    py::object table = table_widget();
    return table.is_none() ? py::object(py::none()) : py::getattr(table, "player0_img", py::none());
}

// The upload did not take place: the seat shows the avatar it showed before the choice.
void restore_seat(const py::object& previous_source) {
    py::object picture = seat_picture();
    if (previous_source.is_none() || picture.is_none()) return;
    picture.attr("source") = previous_source;
    picture.attr("reload")();
}

// What the player is told of a file that cannot be made an avatar.
py::str failure_text(const py::handle& error) {
    if (py::isinstance(error, global("AvatarImageError"))) return py::str(error);
    return py::str("Failed to process avatar: ") + py::str(error);
}

// The upload's (name, media type, stream) rendered from the decoded file, or the failure text.
py::object encode(const py::object& decoded) {
    try {
        return global("AvatarImageUpload").attr("_encode_decoded_avatar")(decoded);
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_Exception)) throw;
        return failure_text(error.value());
    }
}

// On the worker: the failure text, or None once the server has taken the avatar. The server
// keeps it under an address of its own, which the profile gives: the settings take it, so
// that a restart or a sign-out keeps the uploaded avatar.
py::object upload(const py::object& api_client, const py::tuple& payload) {
    // The payload is (name, media type, stream); the upload takes (name, stream, media type).
    py::object answer = api_client.attr("upload_avatar")(payload[0], payload[2], payload[1]);
    py::object error = tk::record_field(tk::as_record(answer), "error", py::none());
    if (!error.is_none() && py::bool_(error)) return error;
    global("update_local_params")(api_client.attr("get_data_profile")(), api_client);
    return py::none();
}

// On the worker: the picked file decoded by the picture entrance, within its limits.
py::object decode_avatar_file(const py::object& file_path) {
    return global("AvatarImageUpload").attr("_decode_avatar_file")(file_path);
}

void show_failure(const py::object& failure, const py::object& previous_source) {
    show_message(failure);
    restore_seat(previous_source);
}

void show_upload_outcome(const py::object& previous_source, const py::object& failure) {
    if (!failure.is_none()) show_failure(failure, previous_source);
}

void show_decode_failure(const py::object& previous_source, const py::object& error) {
    guarded("process_avatar_now", [&] { show_failure(failure_text(error), previous_source); });
}

void upload_decoded(const py::object& previous_source, const py::object& decoded) {
    guarded("process_avatar_now", [&] {
        py::object payload = encode(decoded);
        if (PyUnicode_Check(payload.ptr())) return show_failure(payload, previous_source);
        py::object api_client = has_global("api_client") ? global("api_client") : py::none();
        if (api_client.is_none()) return show_failure(py::str("Can not upload avatar yet."), previous_source);
        py::cpp_function send(&upload, py::name("upload_avatar"));
        py::cpp_function show(&show_upload_outcome, py::name("show_upload_outcome"));
        on_account_lane("The avatar upload", tk::bind_partial(send, api_client, payload),
                        {tk::bind_partial(show, previous_source)});
    });
}

void process_avatar(const py::object& file_path, const py::object& previous_source) {
    py::cpp_function decode(&decode_avatar_file, py::name("decode_avatar_file"));
    py::cpp_function decoded(&upload_decoded, py::name("upload_decoded_avatar"));
    py::cpp_function failed(&show_decode_failure, py::name("show_avatar_decode_failure"));
    tk::call_in_background("Decoding the avatar", tk::bind_partial(decode, file_path),
                           {tk::bind_partial(decoded, previous_source), tk::bind_partial(failed, previous_source)});
}

void process_avatar_now(const py::object& file_path) { process_avatar(file_path, py::none()); }

void process_later(const py::object& file_path, const py::object& previous_source, const py::args&) {
    process_avatar(file_path, previous_source);
}

// The seat's picture is read before the chooser shows the new file there.
void start_avatar_processing(const py::object& file_path) {
    py::object picture = seat_picture();
    py::object previous = picture.is_none() ? py::object(py::none()) : py::object(picture.attr("source"));
    tk::schedule_once(tk::bind_partial(py::cpp_function(&process_later, py::name("process_avatar_now")), file_path,
                                       previous),
                      0.1);
}

}  // namespace

void define_avatar_processing(py::module_& m) {
    m.def("start_avatar_processing", &start_avatar_processing, py::arg("file_path"),
          "Decodes the chosen avatar file 0.1 s later on a worker, renders it on the UI thread and uploads it "
          "from a worker.");
    m.def("process_avatar_now", &process_avatar_now, py::arg("file_path"),
          "Decodes the avatar file on a worker, renders it and uploads it from a worker; a failure is shown on the "
          "message line.");
}

}  // namespace quorv::quorvan::popups
