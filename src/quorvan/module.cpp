// QuorvCode.quorvan: the application. Importing it is the application's start-up: the steps
// below run once, in this order, and any error they raise fails the import.
#include <pybind11/pybind11.h>

#include "quorvan/accounts/accounts.hpp"
#include "quorvan/app/app.hpp"
#include "quorvan/app/stop_signals.hpp"
#include "quorvan/app/unsent_records.hpp"
#include "quorvan/dashboard/dashboard.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/online/online.hpp"
#include "quorvan/popups/popups.hpp"
#include "quorvan/progression/progression.hpp"
#include "quorvan/round/round.hpp"
#include "quorvan/screens/screens.hpp"
#include "quorvan/settings/settings.hpp"
#include "quorvan/signin/signin.hpp"
#include "quorvan/startup/steps.hpp"
#include "quorvan/table/table.hpp"
#include "quorvan/tour/tour.hpp"
#include "toolkit/shared_transfers.hpp"

namespace qv = quorv::quorvan;
namespace step = quorv::quorvan::startup;

PYBIND11_MODULE(quorvan, m) {
    m.doc() = "Quorvan: the application, its screens and the state of the game in play.";
    qv::hold_module(m);
    quorv::toolkit::share_transfer_abandonment();
    qv::app::take_over_stop_signals();  // the stop signals, from the first step on

    step::bind_standard_facilities(m);      // 1. standard facilities
    step::set_constants(m);                 // 2. constants and counters
    step::set_toolkit_environment(m);       // 3. the toolkit's environment, before Kivy loads
    step::apply_layout_module(m);           // 4. layoutboot.apply()
    step::check_audio_driver(m);            // 5. SDL_AUDIODRIVER
    step::init_assets(m);                   // 6. asset lookup
    step::init_user_data_and_logging(m);    // 7. user data folder and logging
    step::write_log_marker(m);              // 8. the log starts anew
    step::check_data_folder(m);             // 8. a data folder that cannot be written
    step::read_version(m);                  // 9. APP_VERSION
    step::log_start_banners(m);             // 10. logger and banners
    step::register_fonts(m);                // 11. fonts
    step::bind_random(m);                   // 12. random numbers
    step::name_platform(m);                 // 13. PLAT_FORM
    step::keep_install_identity(m);         // 14. install_meta and INSTALL_ID
    step::set_window_sizes(m);              // 15. window sizes and SIZE_SCALE
    step::set_device_profile(m);            // 16. device type and platform flags
    step::build_tuning_record(m);           // 17. game_params, and the advertisement bridge on mobile
    qv::popups::define_ad_reward_check(m);  // 17. check_ad_reward
    step::bind_toolkit_and_widget_kit(m);   // 18. toolkit names, then widgetset and cardrules
    step::setup_local_settings(m);          // 19. folders, themes, params and the round globals
    qv::app::define_profile_sync(m);        // 19. update_local_params, update_local_records
    step::set_login_flags_and_language(m);  // 19. login flags and language
    step::set_tuning_globals(m);            // 19. tuning globals
    step::setup_server_objects(m);          // 20. addresses, reachability, token_manager, api_client
    step::remove_stale_temporaries(m);      // 20. temporaries of saves cut short
    step::define_set_game_parameters(m);    // 20. set_game_parameters
    qv::online::register_online(m);         // 21. table entry, socket handlers, turns, round results
    step::create_presence_manager(m);       // 21. ws_mgr, created but not started
    step::set_table_state(m);               // 21. table seats, seat mapping, table flags
    step::set_player_records(m);            // 22. player_records
    qv::app::define_session_check(m);       // 22. check_user_info
    qv::app::define_unsent_records(m);      // 22. the records an upload did not deliver
    step::define_gui_language(m);           // 22. set_gui_language
    step::apply_start_language(m);          // 22. the interface texts of `language`
    step::create_shutdown_flag(m);          // 23. shutdown_flag
    step::setup_card_images_and_display(m); // 23. card images, resize handler, display sizes
    qv::app::define_web_pages(m);           // 24. open_urls, clean_env_for_external_gui
    qv::popups::register_popups(m);         // 24. popups
    qv::table::register_table(m);           // 24. GameScreen
    qv::round::register_round(m);           // 24. HumanPlayer and the round functions
    qv::progression::register_progression(m);  // 24. records, levels and their popups
    qv::settings::register_settings(m);     // 24. settings and trick history
    qv::accounts::register_accounts(m);     // 24. account dialogs, sign-in and sign-out outcomes
    qv::dashboard::register_dashboard(m);   // 24. the friends panel opener and the dashboard
    qv::signin::register_signin(m);         // 25. sign-in classes
    qv::app::wire_signin(m);                // 25. sign-in endpoints and the mobile redirect objects
    qv::tour::register_tour(m);             // 26. tour overlay and controller
    qv::app::register_splash(m);            // 26. SplashScreen
    qv::screens::register_screens(m);       // 26. MultiPlayerScreen, SinglePlayerScreen
    qv::app::register_app(m);               // 26. TabloraApp
    step::define_main(m);                   // 27. main(), which the launcher calls
}
