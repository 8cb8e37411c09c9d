// The chosen avatar file, encoded and sent to the server, whose name for it the settings then
// take; failures go to the message line.
#include "quorvan/handler_guard.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popups.hpp"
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

// The failure text, or None once the server has taken the avatar.
py::object encode_and_upload(const py::object& file_path) {
    py::tuple payload;
    try {
        payload = global("AvatarImageUpload").attr("avatar_to_image_bytes")(py::arg("file_path") = file_path);
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_Exception)) throw;
        if (error.matches(global("AvatarImageError"))) return py::str(error.value());
        return py::str("Failed to process avatar: ") + py::str(error.value());
    }
    py::object api_client = has_global("api_client") ? global("api_client") : py::none();
    if (api_client.is_none()) return py::str("Can not upload avatar yet.");
    // The payload is (name, media type, stream); the upload takes (name, stream, media type).
    py::object answer = api_client.attr("upload_avatar")(payload[0], payload[2], payload[1]);
    py::object error = tk::record_field(tk::as_record(answer), "error", py::none());
    if (!error.is_none() && py::bool_(error)) return error;
    return py::none();
}

// The server keeps the upload under an address of its own, which the profile gives: the
// settings take it, so that a restart or a sign-out keeps the uploaded avatar.
void take_uploaded_avatar() {
    py::object api_client = global("api_client");
    global("update_local_params")(api_client.attr("get_data_profile")(), api_client);
}

void process_avatar(const py::object& file_path, const py::object& previous_source) {
    guarded("process_avatar_now", [&] {
        py::object failure = encode_and_upload(file_path);
        if (failure.is_none()) {
            take_uploaded_avatar();
            return;
        }
        show_message(failure);
        restore_seat(previous_source);
    });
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
          "Encodes and uploads the chosen avatar file 0.1 s later, on the UI thread.");
    m.def("process_avatar_now", &process_avatar_now, py::arg("file_path"),
          "Encodes the avatar file and uploads it; a failure is shown on the message line.");
}

}  // namespace quorv::quorvan::popups
