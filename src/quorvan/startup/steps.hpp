#pragma once
// The import-time steps of QuorvCode.quorvan, in the order module.cpp runs them.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::startup {

namespace py = pybind11;

// environment.cpp
void bind_standard_facilities(py::module_& m);
void set_constants(py::module_& m);
void set_toolkit_environment(py::module_& m);
void apply_layout_module(py::module_& m);
void check_audio_driver(py::module_& m);

// assets_logging.cpp
void init_assets(py::module_& m);
void init_user_data_and_logging(py::module_& m);
void write_log_marker(py::module_& m);
void check_data_folder(py::module_& m);

// single_copy.cpp: ends the start with SystemExit(0) when another copy holds the folder.
void keep_to_one_copy(const py::object& data_folder);

// version_fonts.cpp
void read_version(py::module_& m);
void log_start_banners(py::module_& m);
void register_fonts(py::module_& m);
void bind_random(py::module_& m);

// device_profile.cpp
void name_platform(py::module_& m);
void keep_install_identity(py::module_& m);
void set_window_sizes(py::module_& m);
void set_device_profile(py::module_& m);

// tuning_record.cpp
void build_tuning_record(py::module_& m);
void set_tuning_globals(py::module_& m);
void define_set_game_parameters(py::module_& m);

// toolkit_names.cpp
void bind_toolkit_and_widget_kit(py::module_& m);

// local_settings.cpp
void setup_local_settings(py::module_& m);
void set_login_flags_and_language(py::module_& m);

// round_globals.cpp
void set_calling_globals(py::module_& m);
void set_trick_globals(py::module_& m);
void set_table_state(py::module_& m);
void set_player_records(py::module_& m);
void create_shutdown_flag(py::module_& m);

// server_endpoints.cpp
void setup_server_objects(py::module_& m);

// picture_site.cpp: run by setup_server_objects once the site's address is known.
void name_picture_site();

// stale_temporaries.cpp
void remove_stale_temporaries(py::module_& m);

// socket_managers.cpp
void create_presence_manager(py::module_& m);

// interface_language.cpp
// preferred_language for Chinese or English, and the language that `client` (the server
// client) sends with every request.
void set_preferred_language(bool chinese, const py::object& client);
void define_language_detection(py::module_& m);
void define_gui_language(py::module_& m);
void apply_start_language(py::module_& m);

// display_sizes.cpp
void setup_card_images_and_display(py::module_& m);

// main_program.cpp
void define_main(py::module_& m);

}  // namespace quorv::quorvan::startup
