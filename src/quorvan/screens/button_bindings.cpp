/*
 * Connects the buttons of a table widget to their release handlers from two constant tables, one
 * for each table screen. bind_buttons walks a table, has resolve look each handler up by name at
 * that moment, and passes widget, handler and interval to the module global bind_debounced_once. A
 * handler that does not exist yet is logged and its button skipped, so the rest still get bound.
 * The widgets themselves must already be attributes of the root.
 */
#include "quorvan/screens/button_bindings.hpp"

#include <array>
#include <cmath>
#include <optional>

#include "quorvan/module_state.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::screens {

namespace {

using enum HandlerHome;

// The names are plain strings looked up only when bind_buttons runs, so a widget or handler
// renamed elsewhere must be renamed here too; the compiler cannot tell. calling_buttons is a list,
// hence its index keyword.
constexpr std::array kSinglePlayer{
    ButtonBinding{"calling_buttons", ScreenClass, "calling_trump", 0.5, "suit_ind"},
    ButtonBinding{"assign_button", TableWidget, "confirm_assign", 0.5, nullptr},
    ButtonBinding{"play_button", TableWidget, "confirm_play", 0.5, nullptr},
    ButtonBinding{"auto_play_button", Module, "auto_play_toggle", 0.5, nullptr},
    ButtonBinding{"help_button", Module, "open_help_popup", 2, nullptr},
    ButtonBinding{"friend_button", Module, "initialize_friend_panel", 2, nullptr},
    ButtonBinding{"new_button", Module, "start_new_game", 5, nullptr},
    ButtonBinding{"settings_button", Module, "open_settings_popup", 1, nullptr},
    ButtonBinding{"dashboard_button", Module, "initialize_dashboard", 3, nullptr},
    ButtonBinding{"language_button", Module, "change_gui_language", 1, nullptr},
    ButtonBinding{"login_button", Module, "open_login_popup", 1, nullptr},
    ButtonBinding{"load_button", Module, "load_game", 5, nullptr},
    ButtonBinding{"save_button", Module, "save_game_state_local", 2, nullptr},
    ButtonBinding{"history_button", Module, "show_trick_history", 3, nullptr},
};

constexpr std::array kMultiPlayer{
    ButtonBinding{"calling_buttons", ScreenClass, "calling_trump_multi", 0.5, "suit_ind"},
    ButtonBinding{"assign_button", TableWidget, "confirm_assign", 0.5, nullptr},
    ButtonBinding{"play_button", TableWidget, "confirm_play", 0.5, nullptr},
    ButtonBinding{"start_button", Module, "start_new_game_multiplayer", 2, nullptr},
    ButtonBinding{"leave_button", Module, "on_leave_table", 2, nullptr},
    ButtonBinding{"chat_button", Module, "open_chat_popup", 2, nullptr},
    ButtonBinding{"mute_button", Module, "open_mute_popup", 2, nullptr},
};

// The handler, or nothing while the area that defines it has not been built.
std::optional<py::object> resolve(const py::object& root, const ButtonBinding& binding) {
    // Each case tests for the name before reading it, because reading a missing attribute raises,
    // while an empty result lets bind_buttons go on with the next button.
    switch (binding.home) {
        case Module:
            if (!has_global(binding.handler)) return std::nullopt;
            return global(binding.handler);
        case ScreenClass:
            if (!py::hasattr(game_screen(), binding.handler)) return std::nullopt;
            return game_screen().attr(binding.handler);
        case TableWidget:
            if (!py::hasattr(root, binding.handler)) return std::nullopt;
            return root.attr(binding.handler);
    }
    return std::nullopt;
}

// Whole seconds go over as an int.
py::object interval_value(double seconds) {
    // 2.0 equals its floor and goes over as the int 2; 0.5 does not and stays a float.
    if (std::floor(seconds) == seconds) return py::int_(static_cast<long>(seconds));
    return py::float_(seconds);
}

}  // namespace

std::span<const ButtonBinding> single_player_bindings() { return kSinglePlayer; }
std::span<const ButtonBinding> multi_player_bindings() { return kMultiPlayer; }

void bind_buttons(const py::object& root, std::span<const ButtonBinding> bindings) {
    py::object bind = global("bind_debounced_once");
    for (const ButtonBinding& binding : bindings) {
        std::optional<py::object> handler = resolve(root, binding);
        if (!handler) {
            toolkit::log_warning("Button %s left unbound: %s is not defined yet", binding.widget, binding.handler);
            continue;
        }
        // Read only once the handler is known, so a button left unbound is never looked up on the
        // root.
        py::object widget = root.attr(binding.widget);
        py::object interval = interval_value(binding.interval);
        if (binding.index_keyword == nullptr) {
            bind(widget, "on_release", *handler, interval);
            continue;
        }
        const auto entries = py::list(widget);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // A new dict for each entry, so each binding carries its own index: the third calling
            // button is bound with suit_ind=2.
            py::dict keywords;
            keywords[binding.index_keyword] = i;
            bind(entries[i], "on_release", *handler, interval, **keywords);
        }
    }
}

}  // namespace quorv::quorvan::screens
