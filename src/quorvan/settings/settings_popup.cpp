// The settings popup: nickname, the two colour themes, the music and sound switches, the seat
// avatars, the music file, and Default, Apply, Privacy and Close. Only the theme selectors and
// the avatar popup act at once; the rest waits for Apply Settings.
#include "quorvan/handler_guard.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popup_frame.hpp"
#include "quorvan/settings/settings.hpp"
#include "quorvan/settings/settings_popup_parts.hpp"
#include "quorvan/settings/settings_support.hpp"
#include "quorvan/settings/settings_texts.hpp"
#include "toolkit/callbacks.hpp"

namespace quorv::quorvan::settings {

namespace {

// The two theme selectors, whose handlers recolour the table at once, pass this longer interval to
// bind_debounced; the other debounced controls here pass kControlInterval.
constexpr double kThemeInterval = 2;
constexpr double kControlInterval = 1;

py::object font_size() { return screen_attr("font_size"); }

py::tuple share(double width, double height) { return py::make_tuple(width, height); }

// The width and height are shares of the parent. Any layout name other than "GridLayout" takes the
// orientation branch, so a new layout kind needs its own case here.
py::object row(const char* layout, double width, double height) {
    py::kwargs settings;
    settings["size_hint"] = share(width, height);
    settings["spacing"] = spacing(0.5);
    settings["padding"] = 0.0;
    // The name is a C string, so it is compared as a Python string; a bare == would compare
    // addresses. The two kinds need different settings: Kivy's BoxLayout has no cols or rows, and
    // "horizontal" is not an orientation GridLayout accepts.
    if (py::str(layout).equal(py::str("GridLayout"))) {
        settings["cols"] = 3;
        settings["rows"] = 1;
    } else {
        settings["orientation"] = "horizontal";
    }
    return global(layout)(**settings);
}

// Returns the parent, so that a row can be created and filled in one expression; the children
// appear in the order of the list.
py::object add_all(const py::object& parent, std::initializer_list<py::object> children) {
    for (const py::object& child : children) parent.attr("add_widget")(child);
    return parent;
}

py::object row_label(const Bilingual& text, double width) {
    py::object label = global("RoundedLabel")(py::arg("text") = localized(text), py::arg("font_size") = font_size(),
                                              py::arg("size_hint") = share(width, 1),
                                              py::arg("color") = global("bn_text_color"),
                                              py::arg("padding") = py::make_tuple(0, 0));
    label.attr("set_bg_color")(global("button_color"));
    return label;
}

// The text is set in the constructor, before the caller binds a handler to it, so showing the
// current choice does not count as a selection.
py::object selector(const py::object& text, const py::object& values, double width) {
    py::object spinner = global("StyledSpinner")(
        py::arg("text") = text, py::arg("values") = values, py::arg("size_hint") = share(width, 1),
        py::arg("selected_font_size") = font_size(), py::arg("dropdown_height") = spacing(3),
        py::arg("dropdown_font_size") = font_size(), py::arg("item_bg_color") = global("button_color"),
        py::arg("text_color") = global("bn_text_color"));
    spinner.attr("set_selected_color")(global("button_color"));
    return spinner;
}

// The switch handler of both switches: the switch does not flip itself.
void flip_switch(const py::object& instance) {
    // Only the look of the switch changes here. The module flag and the stored entry keep their
    // values until apply_settings reads `active`.
    guarded("settings switch", [&] { instance.attr("active") = !py::bool_(instance.attr("active")); });
}

// A switch for the settings entry `key`, whose value also becomes the module flag of that name.
py::object sound_switch(const char* key) {
    py::object stored = global("params").attr("get")(key, false);
    // Bringing the flag in line with the record gives Apply its point of comparison:
    // apply_sound_effects and apply_music_switch do nothing when the flag already equals the
    // switch.
    set_global(key, stored);
    const bool no_audio = py::bool_(global("NO_AUDIO_DRIVER"));
    // Without an audio driver the switch is off and disabled whatever is stored: for a stored
    // True, True && !True gives false. An entry that is absent from the record counts as false.
    py::object toggle = global("ColoredSwitch")(py::arg("active") = py::bool_(stored) && !no_audio,
                                                py::arg("size_hint") = share(0.35, 1));
    toggle.attr("set_bg_color")(global("button_color"));
    toggle.attr("disabled") = no_audio;
    popups::bind_debounced(toggle, "on_release", py::cpp_function(&flip_switch, py::name("flip_switch")),
                           kControlInterval);
    return toggle;
}

// The shares fill the row together with the 0.35 of the switch: 0.55 + 0.1 + 0.35 = 1. The empty
// label only keeps the text and the switch apart.
py::object switch_row(const Bilingual& text, const py::object& toggle) {
    py::object spacer = global("Label")(py::arg("text") = "", py::arg("size_hint") = share(0.1, 1));
    return add_all(row("GridLayout", 1, 0.14), {row_label(text, 0.55), spacer, toggle});
}

py::object name_row(const py::object& state) {
    py::object field = global("RoundedInput")(py::arg("text") = global("params")["nickname"],
                                              py::arg("font_size") = font_size(), py::arg("size_hint") = share(0.6, 1),
                                              py::arg("flat_bg") = true);
    field.attr("set_bg_color")(global("input_bg_color"));
    field.attr("set_text_color")(global("input_text_color"));
    // typed_nickname reads the field through the state, and apply_settings writes the stored
    // nickname back into it when it was left blank.
    state.attr("name_input") = field;
    return add_all(row("BoxLayout", 1, 0.16), {row_label(texts::kNickname, 0.4), field});
}

py::object theme_row() {
    py::list main_themes;
    // These names stay in English in both languages because on_theme_main_selected compares the
    // chosen text with "Dark" and "Light" and refuses any other name that is not empty.
    main_themes.append("Dark");
    main_themes.append("Light");
    py::object main_theme = selector(global("theme_main"), main_themes, 0.25);
    main_theme.attr("set_panel_color")(global("background_color"), global("theme_main"));
    popups::bind_debounced(main_theme, "text", global("on_theme_main_selected"), kThemeInterval);
    // Listing THEMES yields its keys, the same names on_theme_selected looks up there. The widths
    // of the row add up to 0.4 + 0.25 + 0.35 = 1.
    py::object button_theme = selector(global("background_theme"), py::list(global("THEMES")), 0.35);
    popups::bind_debounced(button_theme, "text", global("on_theme_selected"), kThemeInterval);
    return add_all(row("GridLayout", 1, 0.14), {row_label(texts::kColorTheme, 0.4), main_theme, button_theme});
}

py::object avatar_and_music_row(const py::object& state) {
    state.attr("avatar_spinner_text") = localized(texts::kSeatPicker);
    py::list seat_names;
    for (const Bilingual& seat : texts::kSeatNames) seat_names.append(localized(seat));
    state.attr("player_name_list") = seat_names;
    // The picker starts with a placeholder that is not among the seat names. Kivy reports a
    // property only when its value changes, so picking any seat from this start fires the "text"
    // binding, the first one included.
    py::object seats = selector(state.attr("avatar_spinner_text"), seat_names, 0.3);
    popups::bind_debounced(seats, "text", with_state(&select_avatar_popup, "select_avatar_popup", state),
                           kControlInterval);
    state.attr("avatar_spinner") = seats;
    py::object avatar_label = global("RoundedLabel")(py::arg("text") = localized(texts::kAvatar),
                                                     py::arg("font_size") = font_size(),
                                                     py::arg("size_hint") = share(0.3, 1),
                                                     py::arg("padding") = py::make_tuple(0, 0));
    avatar_label.attr("set_bg_color")(global("button_color"));
    avatar_label.attr("set_text_color")(global("bn_text_color"));
    // Kept in the state as well as on the button, because choose_music uses it as the title of its
    // popup.
    state.attr("music_button_text") = localized(texts::kMusic);
    py::object music = popups::frame_button(state.attr("music_button_text"), 0.3);
    music.attr("disabled") = py::bool_(global("NO_AUDIO_DRIVER"));
    popups::bind_debounced(music, "on_release", with_state(&choose_music, "choose_music", state), kControlInterval);
    return add_all(row("BoxLayout", 1, 0.14), {avatar_label, seats, music});
}

// Nothing typed or switched in the popup is stored on this path. The popup is dismissed only if
// the call for the form returns without an error.
void privacy_settings(const py::object& state, const py::object&) {
    guarded("privacy_settings", [&] {
        global("AdMob").attr("showPrivacyOptionsForm")();
        state.attr("settings_popup").attr("dismiss")();
    });
}

py::object bound_button(const Bilingual& text, double width, const py::object& handler) {
    py::object button = popups::frame_button(localized(text), width);
    popups::bind_debounced(button, "on_release", handler, kControlInterval);
    return button;
}

// The popup in the language in force.
py::object build_settings_popup() {
    // Forgets a file picked during an earlier opening; otherwise Apply would take it as a new
    // choice.
    set_global("selected_music", py::none());
    // The handlers of this opening share this one object. They are bound while it is still being
    // filled, which works because they read its attributes only when they run; each attribute must
    // therefore be set before the popup opens.
    py::object state = toolkit::make_state();
    py::object content = popups::frame_content();
    content.attr("add_widget")(name_row(state));
    content.attr("add_widget")(theme_row());
    state.attr("music_toggle_switch") = sound_switch("music_on");
    content.attr("add_widget")(switch_row(texts::kGameMusic, state.attr("music_toggle_switch")));
    state.attr("sound_effect_toggle_switch") = sound_switch("sound_effect_on");
    content.attr("add_widget")(switch_row(texts::kSoundEffects, state.attr("sound_effect_toggle_switch")));
    py::object button_bar = avatar_and_music_row(state);

    py::object reset = bound_button(texts::kDefaultSettings, 0.5,
                                    with_state(&default_settings, "default_settings", state));
    py::object privacy = bound_button(texts::kPrivacySettings, 0.5,
                                      with_state(&privacy_settings, "privacy_settings", state));
    // The button stays visible on other devices but can be pressed only where IS_MOBILE is true.
    privacy.attr("disabled") = !py::bool_(global("IS_MOBILE"));
    py::object apply = bound_button(texts::kApplySettings, 0.7, with_state(&apply_settings, "apply_settings", state));
    // Not made with bound_button, since closing needs the popup, and the popup is created from
    // content that already holds this button. close_on_release connects the two further down.
    py::object close = popups::frame_button(localized(texts::kClose), 0.3);
    py::object apply_bar = add_all(row("BoxLayout", 1, 0.14), {reset, privacy});
    py::object bottom_bar = add_all(row("BoxLayout", 0.9, 0.14), {apply, close});
    // Centred at 0.5, the 0.9 wide row leaves 0.05 of the width free on either side.
    bottom_bar.attr("pos_hint") = py::dict(py::arg("center_x") = 0.5);
    add_all(content, {button_bar, apply_bar, bottom_bar});

    py::object popup = popups::frame_popup(localized(texts::kSettingsTitle), content,
                                           popups::size_by_device(0.5, 1.0, 0.4, 0.7));
    popups::close_on_release(close, popup);
    // The Default, Apply and Privacy handlers dismiss the popup through this attribute, which can
    // be set only once the popup exists.
    state.attr("settings_popup") = popup;
    return popup;
}

void open_settings_popup(const py::object&) {
    guarded("open_settings_popup", [] {
        // Created on the first call and never deleted, so no static destructor releases a Python
        // object after the interpreter has shut down.
        static auto* build = new py::object(py::cpp_function(&build_settings_popup, py::name("build_settings_popup")));
        popups::open_once_built(build_settings_popup(), py::none(), *build);
    });
}

}  // namespace

void define_settings_popup(py::module_& m) {
    m.def("open_settings_popup", &open_settings_popup, py::arg("instance"),
          "Opens the settings popup: nickname, themes, music and sound, avatars, music file.");
}

}  // namespace quorv::quorvan::settings
