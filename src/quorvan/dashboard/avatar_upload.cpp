// The dashboard's avatar upload: a picker in the assets' avatars folder; the chosen file goes
// to the avatar processing and shows at once in the dashboard and on the player's seat.
#include "quorvan/dashboard/dashboard.hpp"
#include "quorvan/dashboard/dashboard_support.hpp"
#include "quorvan/dashboard/dashboard_texts.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popup_frame.hpp"
#include "toolkit/callbacks.hpp"

namespace quorv::quorvan::dashboard {

namespace {

// The debounce interval for the picker's on_choose, so that a quickly repeated choice does not
// start the processing twice.
constexpr double kChoiceInterval = 2.0;

// A Kivy property does not dispatch when it is set to an equal value, so choosing the same path
// again needs the explicit reload to read the file anew.
void show_file(const py::object& image, const py::str& path) {
    image.attr("source") = path;
    image.attr("reload")();
}

// The processing is started first: if that call throws, both pictures stay as they were and the
// picker stays open.
void on_avatar_chosen(const py::object& choice, const py::object& /*instance*/, const py::object& path) {
    py::object dashboard = choice.attr("dashboard");
    guarded_action("on_avatar_chosen", dashboard.attr("language"), [&] {
        global("start_avatar_processing")(path);
        show_file(dashboard.attr("avatar_img"), py::str(path));
        show_file(table_widget().attr("player0_img"), py::str(path));
        choice.attr("picker").attr("dismiss")();
    });
}

// Binds the choice handler before the picker opens.
void upload_avatar(const py::object& state, const py::object& /*instance*/) {
    guarded_action("upload_avatar", state.attr("language"), [&] {
        py::object picker = global("AvatarPicker")(
            py::arg("start_path") = global("must_find")(global("avatar_path")),
            py::arg("title") = in_language(text::kPickerTitle, state.attr("language")),
            py::arg("language") = state.attr("language"), py::arg("title_color") = global("window_text_color"),
            py::arg("title_align") = "center", py::arg("title_font") = global("font_bold"),
            py::arg("title_size") = font_size(), py::arg("font_size") = font_size(), py::arg("size_hint") = share(0.6, 0.8));
        // Refers to the opening's state instead of the image itself, so the choice finds the
        // avatar_img of the latest build if the dashboard was built again meanwhile.
        py::kwargs fields;
        fields["dashboard"] = state;
        fields["picker"] = picker;
        py::cpp_function chosen(&on_avatar_chosen, py::name("on_avatar_chosen"));
        popups::bind_debounced(picker, "on_choose", toolkit::bind_partial(chosen, toolkit::make_state(fields)),
                               kChoiceInterval);
        picker.attr("open")();
    });
}

}  // namespace

// Called while the head is being built, before avatar_img is needed; the picker is made at the
// press.
py::object upload_avatar_action(const py::object& state) {
    py::cpp_function action(&upload_avatar, py::name("upload_avatar"), py::arg("state"), py::arg("instance"));
    return toolkit::bind_partial(action, state);
}

}  // namespace quorv::quorvan::dashboard
