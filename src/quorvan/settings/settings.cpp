/*
 * Runs the settings area's define functions on one module in a fixed order, the popup's last.
 */
#include "quorvan/settings/settings.hpp"

namespace quorv::quorvan::settings {

void register_settings(py::module_& m) {
    define_game_save(m);
    define_auto_play(m);
    define_themes(m);
    define_language_switch(m);
    define_trick_history(m);
    define_settings_popup(m);
}

}  // namespace quorv::quorvan::settings
