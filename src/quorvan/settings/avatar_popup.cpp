// The avatar popup over the settings popup: a grid of the avatars in the asset folder for one
// seat. A confirmed choice is stored at once, shown on the table, and for the player's own
// seat sent to the server while signed in.
#include "quorvan/account_calls.hpp"
#include "quorvan/app/refused_profile_fields.hpp"
#include "quorvan/handler_guard.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popup_frame.hpp"
#include "quorvan/settings/settings_popup_parts.hpp"
#include "quorvan/settings/settings_support.hpp"
#include "quorvan/settings/settings_texts.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/python_errors.hpp"

namespace quorv::quorvan::settings {

namespace {

// Shared by the debounced bindings for picking an avatar, confirming and closing the popup.
constexpr double kInterval = 1;
constexpr long kOwnSeat = 0;

// "avatar_*.zip" in any letter case.
bool is_avatar_file(const py::handle& name) {
    // Lowercasing affects the test alone: "Avatar_Cat.ZIP" passes, and the caller goes on using
    // the name as the folder spells it.
    py::object lower = py::str(name).attr("lower")();
    return lower.attr("startswith")("avatar_").cast<bool>() && lower.attr("endswith")(".zip").cast<bool>();
}

// The folder's entries in listing order; nothing (reported) when it cannot be listed.
std::optional<py::list> avatar_folder_entries() {
    auto folder = find_or_report(global("avatar_path"), texts::kAvatarsMissing);
    if (!folder) return std::nullopt;
    try {
        return py::list(import_name("os", "listdir")(*folder));
    } catch (py::error_already_set& error) {
        // Only ordinary errors count as an unreadable folder; anything else travels on to the
        // caller.
        if (!toolkit::is_ordinary_error(error)) throw;
        toolkit::log_warning("The avatar folder cannot be listed: %s", error.value());
        show_message(localized(texts::kAvatarsMissing));
        return std::nullopt;
    }
}

// Remembers the bare file name, such as "avatar_3.zip", in the popup's state. Each press replaces
// the one before, and nothing is stored until `confirm_avatar` runs and joins the name to the
// avatar folder again.
void select_avatar(const py::object& state, const py::object&, const py::object& path) {
    state.attr("avatar_file_name") = import_name("os.path", "basename")(path);
}

// With no avatar picked, this only closes the popup. If the picked file can no longer be found,
// nothing is stored or shown on the table, and the popup closes as well.
void confirm_avatar(const py::object& state, const py::object&, const py::object& player_id) {
    guarded("confirm_avatar", [&] {
        py::object name = state.attr("avatar_file_name");
        if (!name.is_none()) {
            auto found = find_or_report(global("avatar_path") / name, texts::kAvatarsMissing);
            if (found) {
                global("avatar_files")[player_id] = py::str(name);
                // `store_params` is called without arguments, so the changed table has to be
                // placed in `params` first.
                global("params")["avatar_files"] = global("avatar_files");
                // A failed save is reported but not undone: the new avatar stays in memory and
                // still appears on the table.
                if (!store_params()) show_message(localized(texts::kSettingsNotSaved));
                py::object image = table_widget().attr("player_img")[player_id];
                image.attr("source") = py::str(*found);
                image.attr("reload")();
                if (player_id.cast<long>() == kOwnSeat) {
                    // Noted even while signed out; only the background write below depends on
                    // being signed in.
                    app::note_profile_field("avatar", false);  // the player's own choice
                    if (py::bool_(global("IS_LOGGED_IN"))) {
                        py::kwargs profile;
                        profile["avatar"] = name;
                        write_profile_in_background(profile);
                    }
                }
            }
        }
        // Stands outside the checks so that each of those outcomes closes the popup. Dismissing it
        // also leads to `on_avatar_close`, which resets the seat selector.
        state.attr("avatar_popup").attr("dismiss")();
    });
}

// The seat selector shows its resting text again, so the same seat can be chosen anew.
void on_avatar_close(const py::object& state, const py::object&) {
    py::object settings = state.attr("settings");
    settings.attr("avatar_spinner").attr("text") = settings.attr("avatar_spinner_text");
}

// Eleven avatars fit in a row, so 23 files make rows of 11, 11 and 1. A folder without matching
// files gives an empty grid, and the popup still opens.
py::object avatar_grid(const py::object& state, const py::list& entries) {
    py::object grid = global("GridLayout")(py::arg("cols") = 11, py::arg("spacing") = spacing(0.5),
                                           py::arg("padding") = spacing());
    // One callback serves all the buttons; the path bound with each button tells it which avatar
    // was pressed.
    py::object select = with_state(&select_avatar, "select_avatar", state);
    for (py::handle name : entries) {
        if (!is_avatar_file(name)) continue;
        py::str path(global("avatar_path") / name);
        py::object button = global("AvatarImageButton")(py::arg("source") = path,
                                                        py::arg("size_hint") = py::make_tuple(0.1, 0.14),
                                                        py::arg("fit_mode") = "contain", py::arg("anim_delay") = 2);
        global("bind_debounced_once")(button, "on_press", select, kInterval, path);
        grid.attr("add_widget")(button);
    }
    return grid;
}

}  // namespace

void select_avatar_popup(const py::object& settings, const py::object&, const py::object& player_name) {
    guarded("select_avatar_popup", [&] {
        py::list seats = settings.attr("player_name_list");
        // `index` below would raise an error for a text that is not in the list, so such a text
        // ends here without a popup.
        if (!seats.contains(player_name)) return;
        // The position in the list is the seat number, with 0 for the player's own seat. If two
        // seats carried the same name, the first would be chosen.
        py::object player_id = seats.attr("index")(player_name);
        // Read before any widget is built. On failure there is no popup whose closing could reset
        // the selector, so it is reset here.
        auto entries = avatar_folder_entries();
        if (!entries) {
            settings.attr("avatar_spinner").attr("text") = settings.attr("avatar_spinner_text");
            return;
        }
        // A fresh state for each opening, so a pick left unconfirmed last time cannot be confirmed
        // now. The callbacks share it to reach the settings, the picked file name and the popup.
        py::object state = toolkit::make_state();
        state.attr("settings") = settings;
        state.attr("avatar_file_name") = py::none();
        py::object content = popups::frame_content();
        content.attr("add_widget")(avatar_grid(state, *entries));
        py::object bar = global("BoxLayout")(py::arg("orientation") = "horizontal",
                                             py::arg("size_hint") = py::make_tuple(0.5, 0.1),
                                             py::arg("spacing") = spacing(0.5), py::arg("padding") = 0.0,
                                             py::arg("pos_hint") = popups::centred());
        py::object confirm = popups::frame_button(localized(texts::kConfirm), 0.45);
        // The popup does not exist yet; the handler looks it up in the state when pressed, so it
        // has to be stored there before `open`.
        global("bind_debounced_once")(confirm, "on_release", with_state(&confirm_avatar, "confirm_avatar", state),
                                      kInterval, player_id);
        bar.attr("add_widget")(confirm);
        py::object cancel = popups::frame_button(localized(texts::kCancel), 0.45);
        bar.attr("add_widget")(cancel);
        content.attr("add_widget")(bar);
        py::object popup = popups::frame_popup(localized(texts::kSelectAvatar), content, py::make_tuple(0.9, 0.9));
        popups::close_on_release(cancel, popup);
        state.attr("avatar_popup") = popup;
        // Bound to the dismissal itself rather than to a button, so cancelling and confirming both
        // restore the selector.
        popups::bind_debounced(popup, "on_dismiss", with_state(&on_avatar_close, "on_avatar_close", state), kInterval);
        popup.attr("open")();
    });
}

}  // namespace quorv::quorvan::settings
