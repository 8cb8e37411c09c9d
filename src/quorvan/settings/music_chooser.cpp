// The music chooser over the settings popup: a file list that starts in the music folder.
// A submitted file is only noted in `selected_music`; Apply Settings puts it in force.
#include "quorvan/handler_guard.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popup_frame.hpp"
#include "quorvan/settings/settings_popup_parts.hpp"
#include "quorvan/settings/settings_support.hpp"
#include "quorvan/settings/settings_texts.hpp"

namespace quorv::quorvan::settings {

namespace {

constexpr double kInterval = 1;

// Kivy's on_submit passes the chooser, the selection and the touch; the state bound by with_state
// comes before them.
void select_file(const py::object& state, const py::object&, const py::object& selection, const py::object&) {
    guarded("select_file", [&] {
        // An empty selection leaves the chooser open and selected_music untouched; reading entry 0
        // of it would raise IndexError.
        if (py::len(selection) == 0) return;
        // Only the first entry counts, kept as a string until apply_settings hands it to
        // take_picked_music.
        set_global("selected_music", py::str(selection[py::int_(0)]));
        state.attr("popup").attr("dismiss")();
    });
}

py::list music_filters() {
    py::list filters;
    for (const char* pattern : {"*.ogg", "*.wav", "*.mp3"}) filters.append(pattern);
    return filters;
}

}  // namespace

void choose_music(const py::object& settings, const py::object&) {
    guarded("choose_music", [&] {
        // find_or_report has already shown the message when it returns nothing, so no chooser
        // opens and a plain return is enough.
        auto folder = find_or_report(global("bgmusic_path"), texts::kMusicFolderMissing);
        if (!folder) return;
        py::object chooser = global("FileChooserListView")(py::arg("path") = py::str(*folder),
                                                          py::arg("filters") = music_filters());
        py::object popup = global("Popup")(py::arg("title") = settings.attr("music_button_text"),
                                           py::arg("title_color") = global("window_text_color"),
                                           py::arg("content") = chooser, py::arg("size_hint") = py::make_tuple(0.9, 0.9));
        py::object state = toolkit::make_state();
        // select_file closes the chooser through this attribute, so it has to be set before the
        // popup opens and a file can be submitted.
        state.attr("popup") = popup;
        popups::bind_debounced(chooser, "on_submit", with_state(&select_file, "select_file", state), kInterval);
        popup.attr("open")();
    });
}

}  // namespace quorv::quorvan::settings
