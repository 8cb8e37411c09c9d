// The tuning record game_params, its tuning globals and the server's game parameters.
#include <string>

#include "core/progression/experience.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/startup/deployment_settings.hpp"
#include "quorvan/startup/steps.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::startup {

namespace {

py::dict section(std::initializer_list<std::pair<const char*, py::object>> entries) {
    py::dict out;
    for (const auto& [key, value] : entries) out[key] = value;
    return out;
}

// The built-in record, fresh at each call.
py::dict default_game_params() {
    py::dict settings = deployment_settings();
    py::dict ad_units = settings["ad_units"];
    py::dict videos = settings["demo_videos"];
    py::dict record;
    record["game"] = section({{"max_rooms", py::int_(200)},
                              {"reconnect_grace_seconds", py::int_(90)},
                              {"max_load_count_premium", py::int_(3)},
                              {"num_tricks_to_show_premium", py::int_(20)},
                              {"base_level_exp", py::int_(200)},
                              {"exp_bonus_premium", py::int_(200)}});
    record["network"] = section({{"web_base", settings["web_base"]}, {"ws_base", settings["ws_base"]}});
    record["ui"] = section({{"banner_text_en", py::str("Welcome to Quorvan v1.0!")},
                            {"banner_text_zh", py::str("欢迎使用岚樽 v1.0！")},
                            {"num_leaderboard_entries", py::int_(20)}});
    record["ad"] = section({{"android", ad_units["android"]},
                            {"ios", ad_units["ios"]},
                            {"ad_bonus_exp", py::int_(300)},
                            {"register_reminder_rounds", py::int_(4)},
                            {"max_skipped_rewarded_ad", py::int_(3)}});
    record["video"] = section({{"chn", videos["chn"]}, {"eng", videos["eng"]}});
    return record;
}

bool is_int(const py::handle& value) {
    return py::isinstance<py::int_>(value) && !py::isinstance<py::bool_>(value);
}

// A server value may replace a built-in one of the same kind only.
bool same_kind(const py::handle& builtin, const py::handle& server) {
    if (py::isinstance<py::bool_>(builtin)) return py::isinstance<py::bool_>(server);
    if (is_int(builtin)) return is_int(server);
    if (py::isinstance<py::float_>(builtin)) return is_int(server) || py::isinstance<py::float_>(server);
    if (py::isinstance<py::str>(builtin)) return py::isinstance<py::str>(server);
    return false;
}

// The server's values over the built-in ones, section by section. Values of the wrong kind
// are ignored; keys the program does not know are carried along.
py::dict merged_over(py::dict builtin, const py::dict& server) {
    for (const auto& [key, value] : server) {
        if (!builtin.contains(key)) {
            builtin[key] = value;
            continue;
        }
        py::object current = builtin[key];
        if (py::isinstance<py::dict>(current)) {
            if (py::isinstance<py::dict>(value)) builtin[key] = merged_over(current.cast<py::dict>(), value.cast<py::dict>());
        } else if (same_kind(current, value)) {
            builtin[key] = value;
        }
    }
    return builtin;
}

// Usable: a record holding at least one of the built-in sections as a record.
bool usable(const py::handle& record, const py::dict& builtin) {
    if (!py::isinstance<py::dict>(record)) return false;
    for (const auto& [key, value] : record.cast<py::dict>()) {
        if (builtin.contains(key) && py::isinstance<py::dict>(value)) return true;
    }
    return false;
}

py::dict server_section(const py::dict& record, const char* name) {
    py::object value = record.attr("get")(name);
    return py::isinstance<py::dict>(value) ? value.cast<py::dict>() : py::dict();
}

// The server's whole number under `key`, or `fallback` when it has none.
py::object whole_number(const py::dict& section_record, const char* key, py::object fallback) {
    py::object value = section_record.attr("get")(key);
    return is_int(value) ? value : fallback;
}

struct TuningSetting {
    const char* section;
    const char* key;
    long long low;
    long long high;
};

// The most a count of the tuning (tricks shown, loads, rounds, skipped advertisements) is taken at.
constexpr long long kMostTuningCount = 1000;

// The whole-number settings the game counts with, each with the range it is taken in: those of
// a round's experience the ranges the round's update counts with.
constexpr TuningSetting kTuningSettings[]{
    {"game", "exp_additional_max", 0, core::progression::kMostGainCap},
    {"game", "num_tricks_to_show_premium", 0, kMostTuningCount},
    {"game", "exp_bonus_premium", 0, core::progression::kMostBonus},
    {"game", "max_load_count_premium", 0, kMostTuningCount},
    {"game", "base_level_exp", 1, core::progression::kMostLevelUnit},
    {"ad", "register_reminder_rounds", 0, kMostTuningCount},
    {"ad", "max_skipped_rewarded_ad", 0, kMostTuningCount},
    {"ad", "ad_bonus_exp", 0, core::progression::kMostBonus},
};

bool within(const py::handle& value, long long low, long long high) {
    int overflow = 0;
    const long long number = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
    return overflow == 0 && number >= low && number <= high;
}

// The server's record without the settings whose whole number is outside its range (each
// logged), so that they count as missing: the fallback, the built-in value or the one in force
// stays.
py::dict without_refused_settings(const py::dict& server) {
    py::dict checked = server.attr("copy")();  // the client's reply is left as it came
    for (const TuningSetting& setting : kTuningSettings) {
        py::dict part = server_section(checked, setting.section);
        if (!part.contains(setting.key)) continue;
        py::object value = part[setting.key];
        if (!is_int(value) || within(value, setting.low, setting.high)) continue;
        toolkit::log_warning("The game parameters' %s %s is not from %s to %s; it is not taken.", setting.key, value,
                             setting.low, setting.high);
        py::dict kept = part.attr("copy")();
        kept.attr("pop")(setting.key);
        checked[setting.section] = kept;
    }
    return checked;
}

void set_game_parameters(py::object apiclient) {
    py::object record = apiclient.attr("get_game_params")();
    py::dict builtin = default_game_params();
    if (!usable(record, builtin)) return;
    py::dict server = without_refused_settings(record.cast<py::dict>());
    set_global("game_params", merged_over(builtin, server));
    py::dict game = server_section(server, "game");
    py::dict ad = server_section(server, "ad");
    // Keys copied without a fallback of their own keep the value they had.
    set_global("EXP_ADDITIONAL_MAX", whole_number(game, "exp_additional_max", global("EXP_ADDITIONAL_MAX")));
    set_global("NUM_TRICKS_TO_SHOW", whole_number(game, "num_tricks_to_show_premium", global("NUM_TRICKS_TO_SHOW")));
    set_global("EXP_BONUS", whole_number(game, "exp_bonus_premium", global("EXP_BONUS")));
    set_global("MAX_LOAD_COUNT", whole_number(game, "max_load_count_premium", global("MAX_LOAD_COUNT")));
    set_global("num_tricks_chosen", global("NUM_TRICKS_TO_SHOW"));
    set_global("BASE_LEVEL_EXP", whole_number(game, "base_level_exp", py::int_(200)));
    set_global("REGISTER_REMINDER_ROUNDS", whole_number(ad, "register_reminder_rounds", py::int_(5)));
    set_global("MAX_SKIPPED_REWARDED_AD", whole_number(ad, "max_skipped_rewarded_ad", py::int_(3)));
}

}  // namespace

void build_tuning_record(py::module_& m) {
    m.attr("game_params") = default_game_params();
    m.attr("AD_BONUS_EXP") = 0;
    m.attr("int_id_str") = "int_id_real";
    m.attr("rwd_id_str") = "rwd_id_real";
    if (global_as<bool>("IS_MOBILE")) {
        m.attr("AdMob") = import_name("QuorvCode.adgate", "QuorvanAdMobBridge");
        global("AdMob").attr("initialize")(py::arg("debug_eea") = false);
    }
}

void set_tuning_globals(py::module_& m) {
    m.attr("NUM_TRICKS_TO_SHOW") = 0;
    m.attr("EXP_BONUS") = 0;
    m.attr("MAX_LOAD_COUNT") = 1;
    m.attr("EXP_ADDITIONAL_MAX") = 1000;
    m.attr("BASE_LEVEL_EXP") = 200;
    m.attr("num_tricks_chosen") = global("NUM_TRICKS_TO_SHOW");
}

void define_set_game_parameters(py::module_& m) {
    m.def("set_game_parameters", &set_game_parameters, py::arg("apiclient"),
          "Takes the server's game parameters over the built-in ones and copies the tuning values.");
}

}  // namespace quorv::quorvan::startup
