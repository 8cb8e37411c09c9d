// The language button: English and Chinese trade places. The choice is stored first; the
// widgets built earlier are re-labelled through the translation map, the text variables are
// reloaded for the new language, and the labels made from them are written again.
#include "quorvan/app/refused_profile_fields.hpp"
#include "quorvan/handler_guard.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/progression/progression.hpp"
#include "quorvan/settings/settings.hpp"
#include "quorvan/settings/settings_support.hpp"
#include "quorvan/settings/settings_texts.hpp"
#include "quorvan/startup/steps.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::settings {

namespace {

constexpr int kSeats = 4;

// The translation map, read whole at every switch: each text as a widget shows it, with its
// text in the other language. Nothing when the file is missing or is not one JSON object.
py::object read_translation_map() {
    py::object path = global("language_file");
    py::object map = import_name("QuorvCode.savedata", "load_json")(path);
    if (py::isinstance<py::dict>(map)) return map;
    toolkit::log_error("The translation map %s cannot be read as one JSON object.", path);
    return py::none();
}

// params["language"] = language, saved; on a failed save the record is put back as it was.
bool store_language(const py::object& language) {
    py::dict params = global("params");
    const bool had_entry = params.contains("language");
    py::object before = had_entry ? py::object(params["language"]) : py::object(py::none());
    params["language"] = language;
    if (store_params()) return true;
    if (had_entry) {
        params["language"] = before;
    } else {
        params.attr("pop")("language");
    }
    return false;
}

void relabel(const py::object& table, const py::dict& map) {
    for (py::handle widget : table.attr("translatable_widgets")) {
        py::object text = widget.attr("text");
        if (map.contains(text)) widget.attr("text") = map[text];
    }
}

py::object multi_player_screen() {
    py::object app = global("App").attr("get_running_app")();
    if (app.is_none()) return py::none();
    return py::getattr(app, "multi_player_screen", py::none());
}

// The labels of the single-player table whose texts come from the text variables.
void rewrite_seat_labels(const py::object& table) {
    py::object level = global("player_records")["current_title_level"];
    py::object title = global("player_level_titles")[py::int_(progression::shown_title_index(level))];
    table.attr("player0_title_label").attr("text") = title;
    table.attr("title_value_label").attr("text") = title;
    py::list names = table.attr("player_name_label");
    for (int seat = 1; seat < kSeats; ++seat) {
        names[seat].attr("text") = global("player_name_text") + py::str(py::int_(seat));
    }
    py::list hosts = table.attr("player_host_label");
    py::object host = screen_attr("host_player");
    if (!host.is_none()) hosts[host].attr("text") = global("player_host_text");
    if (!py::bool_(global("is_partner_revealed"))) return;
    if (py::len(global("defense_team")) > 1) {
        py::object partner = global("saved_partners")[host][py::int_(0)];
        hosts[partner].attr("text") = global("player_partner_text_1");
    } else {
        hosts[host].attr("text") = global("player_partner_text_2");
    }
}

void change_gui_language(const py::object&) {
    guarded("change_gui_language", [] {
        py::object before = global("language");
        const bool to_chinese = before.equal(py::str("ENG"));
        py::str after(to_chinese ? "CHN" : "ENG");
        toolkit::log_info("Changing GUI language from %s to %s", before, after);
        py::object table = table_widget();
        // Nothing changes unless the map can be read and the choice stored.
        py::object map = read_translation_map();
        if (map.is_none() || !store_language(after)) {
            show_message(localized(texts::kLanguageNotSwitched));
            return;
        }
        set_global("language", after);
        // set_gui_language below sets both again before they are used; set here, they follow
        // `language` even when a step in between fails.
        startup::set_preferred_language(to_chinese, global("api_client"));
        relabel(table, map.cast<py::dict>());
        py::object multi = multi_player_screen();
        if (!multi.is_none()) {
            toolkit::log_info("Translate Multiplayer screen UI");
            relabel(multi.attr("root"), map.cast<py::dict>());
        } else {
            toolkit::log_info("No multiplayer screen found");
        }
        global("set_gui_language")(after, false);
        app::note_profile_field("language", false);  // the player's own choice
        global("Window").attr("title") = global("window_title");
        show_round_line(table.attr("message_label"), py::str(""));
        rewrite_seat_labels(table);
    });
}

}  // namespace

void define_language_switch(py::module_& m) {
    m.def("change_gui_language", &change_gui_language, py::arg("instance"),
          "Switches the interface between English and Chinese and stores the choice.");
}

}  // namespace quorv::quorvan::settings
