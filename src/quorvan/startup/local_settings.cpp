// Step 19: asset folders, the colour themes and the local settings `params` with what
// follows from them.
#include <cmath>
#include <string>

#include "quorvan/asset_paths.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/startup/steps.hpp"
#include "quorvan/startup/usable_settings.hpp"
#include "quorvan/tolerant_save.hpp"
#include "toolkit/python_errors.hpp"

namespace quorv::quorvan::startup {

namespace {

constexpr const char* kDefaultAvatar = "avatar_47.zip";
constexpr const char* kMusicFile = "music_file";
constexpr const char* kNickname = "nickname";
constexpr int kSeats = 4;

// Whole components stay integers, so a colour prints as written: (0.4, 0.4, 0.3, 1).
py::object component(double value) {
    if (value == std::floor(value)) return py::int_(static_cast<long>(value));
    return py::float_(value);
}

py::tuple colour(double r, double g, double b, double a) {
    return py::make_tuple(component(r), component(g), component(b), component(a));
}

py::dict button_theme(py::tuple button_bg, py::tuple text_colour) {
    py::dict theme;
    theme["button_bg"] = std::move(button_bg);
    theme["bn_text_color"] = std::move(text_colour);
    return theme;
}

py::dict button_themes() {
    py::dict themes;
    themes["Default"] = button_theme(colour(0.26, 0.32, 0.61, 1), colour(0.9, 0.9, 0.9, 1));
    themes["Morning"] = button_theme(colour(0.3, 0.5, 0.3, 1), colour(0.9, 0.1, 0.1, 1));
    themes["Noon"] = button_theme(colour(0.3, 0.6, 0.7, 1), colour(0.9, 0.1, 0.1, 1));
    themes["Afternoon"] = button_theme(colour(0.45, 0.35, 0.25, 1), colour(0.9, 0.9, 0.9, 1));
    themes["Evening"] = button_theme(colour(0.2, 0.4, 0.7, 1), colour(0.9, 0.9, 0.1, 1));
    themes["Night"] = button_theme(colour(0.4, 0.4, 0.3, 1), colour(1, 1, 1, 1));
    return themes;
}

py::dict dark_light(py::tuple dark, py::tuple light) {
    py::dict both;
    both["Dark"] = std::move(dark);
    both["Light"] = std::move(light);
    return both;
}

void set_theme_constants(py::module_& m) {
    m.attr("SOUND_FILE_EXT") = ".ogg";
    m.attr("theme_main") = "Dark";
    m.attr("background_color") = py::none();
    m.attr("THEMES") = button_themes();
    m.attr("DEAL_WAIT_TIME") = 0.2;
}

void set_asset_folders(py::module_& m) {
    py::object join = global("join");
    py::object must_find = global("must_find");
    m.attr("card_path") = join("cards");
    m.attr("img_path") = join("images");
    m.attr("avatar_path") = join("avatars");
    m.attr("sound_path") = join("sound");
    m.attr("bgmusic_path") = join("bgmusic");
    m.attr("language_file_eng") = must_find("locales/language_eng.json");
    m.attr("language_file_chn") = must_find("locales/language_chn.json");
    m.attr("language_file") = must_find("locales/language.json");
    m.attr("icon_file") = must_find(global("img_path") / py::str("icon_l.png"));
}

void set_settings_defaults(py::module_& m) {
    m.attr("background_theme") = "Default";
    py::list avatars;
    for (const char* name : {"avatar_47.zip", "avatar_22.zip", "avatar_48.zip", "avatar_26.zip"}) avatars.append(name);
    m.attr("avatar_files_default") = avatars;
    m.attr("avatar_files") = deep_copy(avatars);
    m.attr("music_file") = asset_relative(global("bgmusic_path") / (py::str("bg_music") + global("SOUND_FILE_EXT")));
    m.attr("music_on") = false;
    m.attr("sound_effect_on") = true;
    for (const char* slot : {"bg_music", "sound_deal_cards", "sound_call", "sound_anti_call", "sound_won", "sound_lost",
                             "sound_level_up", "sound_tractor", "sound_flush", "sound_play_card"}) {
        m.attr(slot) = py::none();
    }
    py::dict defaults;
    defaults["first_time_run"] = true;
    defaults["language"] = "ENG";
    defaults["theme_main"] = global("theme_main");
    defaults["background_theme"] = global("background_theme");
    defaults["avatar_files"] = deep_copy(avatars);
    defaults["nickname"] = "Player";
    defaults["music_file"] = global("music_file");
    defaults["music_on"] = global("music_on");
    defaults["sound_effect_on"] = global("sound_effect_on");
    m.attr("params_default") = defaults;
}

// The stored record, or none when load_params could not give a whole and usable one.
py::object stored_params() {
    auto loaded = toolkit::unless_python_error([] { return global("load_params")(); });
    if (!loaded || !py::isinstance<py::dict>(*loaded)) return py::none();
    py::dict record = *loaded;
    return holds_usable_settings(record) ? py::object(record) : py::object(py::none());
}

// What can be used of a damaged, partial or wrongly typed file: a record, or an empty one.
py::dict readable_part_of_params() {
    py::object raw = import_name("QuorvCode.savedata", "load_json")(global("params_path")());
    return py::isinstance<py::dict>(raw) ? usable_part_of_settings(raw.cast<py::dict>()) : py::dict();
}

// That record completed from the defaults and saved; then read back as a whole one. When the
// file cannot take it, the start goes on with the record as load_params would give it.
py::object repaired_params(const py::dict& readable) {
    py::dict record = deep_copy(readable).cast<py::dict>();
    for (const auto& [key, value] : global("params_default").cast<py::dict>()) {
        if (!record.contains(key)) record[key] = deep_copy(value);
    }
    save_or_warn("the settings", [&] { global("save_params")(record); });
    py::object reread = stored_params();
    if (!reread.is_none()) return reread;
    record[kMusicFile] = import_name("pathlib", "Path")(record[kMusicFile]);
    return record;
}

py::object theme_name_of(const py::object& stored) {
    if (stored.equal(py::str("dark")) || stored.equal(py::str("Dark"))) return py::str("Dark");
    if (stored.equal(py::str("light")) || stored.equal(py::str("Light"))) return py::str("Light");
    return py::str("Dark");  // no colours for any other name
}

// Four seats, each with an entry; a short or malformed list is filled from the defaults.
py::list complete_avatar_list(const py::object& stored) {
    py::list defaults = global("avatar_files_default");
    py::list avatars = py::isinstance<py::list>(stored) ? stored.cast<py::list>() : py::list();
    for (auto seat = static_cast<int>(py::len(avatars)); seat < kSeats; ++seat) avatars.append(defaults[seat]);
    return avatars;
}

// Reads the settings as the file held them; avatar and nickname repairs go into `params` only.
void take_stored_settings(py::module_& m, const py::dict& stored, py::dict params) {
    m.attr("background_theme") = stored.attr("get")("background_theme", global("background_theme"));
    py::object stored_theme = stored.attr("get")("theme_main");
    if (stored_theme.is_none() || !py::bool_(stored_theme)) {
        m.attr("background_theme") = "Default";
    } else {
        m.attr("theme_main") = theme_name_of(stored_theme);
    }
    py::object stored_avatars = params.attr("get")("avatar_files", global("avatar_files"));
    py::list avatars = complete_avatar_list(stored_avatars);
    m.attr("avatar_files") = avatars;
    if (!avatars.is(stored_avatars)) params["avatar_files"] = avatars;
    // No nickname is the empty name a seat can draw, as a profile without one gives.
    if (params.contains(kNickname) && params[kNickname].is_none()) params[kNickname] = py::str("");
    // Files of older versions hold the music as an absolute path; under the asset base it is
    // kept relative from now on, so the next save stores it so.
    if (params.contains(kMusicFile)) params[kMusicFile] = asset_relative(params[kMusicFile]);
    for (const char* key : {"music_file", "music_on", "sound_effect_on"}) {
        m.attr(key) = params.attr("get")(key, global(key));
    }
}

void load_or_create_params(py::module_& m) {
    py::object path = global("params_path")();
    if (import_name("os.path", "exists")(path).cast<bool>()) {
        log_info_line(py::str("Loading params from file: ") + py::str(path));
        py::object params = stored_params();
        py::dict stored;
        if (params.is_none()) {
            stored = readable_part_of_params();
            params = repaired_params(stored);
        } else {
            stored = params.cast<py::dict>();
        }
        m.attr("params") = params;
        take_stored_settings(m, stored, params.cast<py::dict>());
    } else {
        m.attr("params") = deep_copy(global("params_default"));
        log_info_line(py::str("No saved params found. Using default params."));
        save_or_warn("the settings", [] { global("save_params")(global("params")); });
    }
}

bool needs_default_avatar(const py::object& first) {
    if (first.is_none() || first.equal(py::str(""))) return true;
    if (global_as<bool>("DEBUG")) return false;
    return py::isinstance<py::str>(first) && first.attr("startswith")("http").cast<bool>();
}

void derive_settings(py::module_& m) {
    py::object theme = global("theme_main");
    m.attr("window_text_color_both") = dark_light(colour(1, 1, 1, 1), colour(0, 0, 0, 1));
    m.attr("input_bg_color_both") = dark_light(colour(0.2, 0.2, 0.2, 0.8), colour(0.8, 0.8, 0.8, 0.8));
    m.attr("input_text_color_both") = dark_light(colour(1, 1, 1, 1), colour(0, 0, 0, 1));
    m.attr("window_text_color") = global("window_text_color_both")[theme];
    m.attr("input_bg_color") = global("input_bg_color_both")[theme];
    m.attr("input_text_color") = global("input_text_color_both")[theme];
    m.attr("flat_img_disabled_color") = colour(0.9, 0.9, 0.9, 0.9);
    m.attr("score_label_color") = colour(0.9, 0.1, 0.1, 1);
    py::dict params = global("params");
    m.attr("IS_FIRST_TIME_RUN") = params.attr("get")("first_time_run", true);
    py::list avatars = global("avatar_files");
    if (needs_default_avatar(avatars[0])) {
        avatars[0] = kDefaultAvatar;
        params["avatar_files"] = avatars;
    }
    py::dict themes = global("THEMES");
    py::object chosen = themes.attr("get")(global("background_theme"), themes["Afternoon"]);
    m.attr("button_color") = chosen["button_bg"];
    m.attr("bn_text_color") = chosen["bn_text_color"];
}

}  // namespace

void setup_local_settings(py::module_& m) {
    set_theme_constants(m);
    set_calling_globals(m);
    set_asset_folders(m);
    define_language_detection(m);
    set_trick_globals(m);
    set_settings_defaults(m);
    load_or_create_params(m);
    derive_settings(m);
    m.attr("player_records") = py::none();
}

void set_login_flags_and_language(py::module_& m) {
    m.attr("IS_LOGGED_IN") = false;
    m.attr("LOGGED_IN_METHOD") = "pass";
    m.attr("language") = global("params").attr("get")("language", "ENG");
    // Read only by the NetClient constructor: set_gui_language sets it and the client's language
    // again, to the same value, before either is first used.
    m.attr("preferred_language") = global("language").equal(py::str("CHN")) ? "zh-hans" : "en";
}

}  // namespace quorv::quorvan::startup
