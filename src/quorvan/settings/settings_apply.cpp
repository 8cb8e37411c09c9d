// Default Settings and Apply Settings of the settings popup. Apply puts the popup's choices in
// force (sound effects, music and its file), stores them with the nickname and the themes in
// force, and tells the server when the player is signed in. Default stores the reset values.
// Both store the typed nickname only as the start takes it back, and as the seat shows it.
#include <optional>

#include "quorvan/account_calls.hpp"
#include "quorvan/app/refused_profile_fields.hpp"
#include "quorvan/asset_paths.hpp"
#include "quorvan/checked_values.hpp"
#include "quorvan/handler_guard.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/settings/settings_popup_parts.hpp"
#include "quorvan/settings/settings_support.hpp"
#include "quorvan/settings/settings_texts.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/python_errors.hpp"
#include "toolkit/shown_text.hpp"
#include "toolkit/threads.hpp"
#include "toolkit/typed_text.hpp"

namespace quorv::quorvan::settings {

namespace {

// The music plays a moment before the popup closes.
constexpr double kMusicStartPause = 0.5;

void stop_if_set(const char* sound_slot) {
    py::object sound = global(sound_slot);
    if (!sound.is_none()) sound.attr("stop")();
}

void start_music() {
    py::object music = global("bg_music");
    if (music.is_none()) return;
    music.attr("loop") = true;
    music.attr("play")();
    toolkit::sleep_released(kMusicStartPause);
}

void store_or_report() {
    if (!store_params()) show_message(localized(texts::kSettingsNotSaved));
}

void show_own_nickname() {
    table_widget().attr("player0_nickname_label").attr("text") =
        toolkit::shown_text(global("params")["nickname"], toolkit::OutsideText::Name);
}

// The typed nickname as the settings keep it: each tab or line break a space, no other
// control character and no format character; blanks only, which a seat draws as no name, count
// as an empty field. None when the start would refuse it: a warning over the popup says why,
// nothing is stored, and the popup stays open with the text as typed.
std::optional<py::str> typed_nickname(const py::object& settings) {
    py::str nickname = toolkit::typed_name(settings.attr("name_input").attr("text"));
    if (py::len(nickname.attr("strip")()) == 0) return py::str("");
    if (is_usable_nickname(nickname)) return nickname;
    global("open_warning_popup")(localized(texts::kSettingsTitle), localized(texts::kNicknameTooLong));
    return std::nullopt;
}

// The real path of a file, for telling two songs of the same name apart.
py::object resolved(const py::object& path) { return import_name("os.path", "realpath")(path); }

// The path music_file names now, resolved; none when it cannot be found.
py::object current_music_path() {
    auto found = toolkit::unless_python_error([] { return global("must_find")(global("music_file")); });
    return found ? resolved(*found) : py::object(py::none());
}

// Step 4 of Apply: a newly picked file replaces the music. A picked file that is gone leaves
// the music, music_file and the record as they were.
void take_picked_music(const py::object& picked) {
    auto found = find_or_report(picked, texts::kPickedMusicGone);
    if (!found) return;
    py::object picked_path = resolved(*found);
    if (picked_path.equal(current_music_path())) return;
    set_global("music_file", asset_relative(picked));
    global("params")["music_file"] = global("music_file");
    stop_if_set("bg_music");
    set_global("bg_music", global("SoundLoader").attr("load")(global("must_find")(global("music_file"))));
    if (py::bool_(global("music_on"))) start_music();
}

void apply_sound_effects(bool wanted) {
    if (py::bool_(global("sound_effect_on")) == wanted) return;
    set_global("sound_effect_on", py::bool_(wanted));
    py::object effect = global("sound_deal_cards");
    if (effect.is_none()) return;
    effect.attr(wanted ? "play" : "stop")();
}

void apply_music_switch(bool wanted) {
    if (py::bool_(global("music_on")) == wanted) return;
    set_global("music_on", py::bool_(wanted));
    if (wanted) {
        start_music();
    } else {
        stop_if_set("bg_music");
    }
}

}  // namespace

void default_settings(const py::object& settings, const py::object&) {
    guarded("default_settings", [&] {
        const std::optional<py::str> nickname = typed_nickname(settings);
        if (!nickname) return;
        set_global("avatar_files", deep_copy(global("avatar_files_default")));
        set_global("music_file",
                   asset_relative(global("bgmusic_path") / (py::str("bg_music") + global("SOUND_FILE_EXT"))));
        set_global("music_on", py::bool_(false));
        set_global("sound_effect_on", py::bool_(false));
        py::dict params = global("params");
        params["language"] = global("language");
        params["theme_main"] = "dark";
        params["background_theme"] = "Default";
        params["nickname"] = *nickname;
        params["avatar_files"] = global("avatar_files");
        params["music_file"] = global("music_file");
        params["music_on"] = global("music_on");
        params["sound_effect_on"] = global("sound_effect_on");
        store_or_report();
        stop_if_set("bg_music");
        show_own_nickname();
        settings.attr("settings_popup").attr("dismiss")();
    });
}

void apply_settings(const py::object& settings, const py::object&) {
    guarded("apply_settings", [&] {
        std::optional<py::str> typed = typed_nickname(settings);
        if (!typed) return;
        py::dict params = global("params");
        // An empty field keeps the stored nickname; one typed anew is the player's own.
        py::object nickname = *typed;
        if (py::len(nickname) == 0) {
            nickname = params["nickname"];
            settings.attr("name_input").attr("text") = nickname;
        } else if (!nickname.equal(params["nickname"])) {
            app::note_profile_field("nickname", false);
        }
        apply_sound_effects(py::bool_(settings.attr("sound_effect_toggle_switch").attr("active")));
        params["language"] = global("language");
        params["theme_main"] = global("theme_main");
        params["background_theme"] = global("background_theme");
        params["nickname"] = nickname;
        py::object picked = global("selected_music");
        if (!picked.is_none()) take_picked_music(picked);
        apply_music_switch(py::bool_(settings.attr("music_toggle_switch").attr("active")));
        params["music_on"] = global("music_on");
        params["sound_effect_on"] = global("sound_effect_on");
        store_or_report();
        if (py::bool_(global("IS_LOGGED_IN"))) {
            py::object avatars = params.attr("get")("avatar_files", global("avatar_files_default"));
            py::kwargs profile;
            profile["language"] = global("preferred_language");
            profile["avatar"] = avatars[py::int_(0)];
            profile["nickname"] = params["nickname"];
            write_profile_in_background(profile);
        }
        show_own_nickname();
        settings.attr("settings_popup").attr("dismiss")();
    });
}

}  // namespace quorv::quorvan::settings
