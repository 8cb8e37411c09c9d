// The server profile copied into the local settings and the records.
#include <array>
#include <string>

#include "quorvan/app/app.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/startup/steps.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::app {

namespace {

struct RecordField {
    const char* key;
    int fallback;
};

constexpr std::array<RecordField, 8> kRecordFields{{{"current_level", 1},
                                                    {"current_exp", 0},
                                                    {"next_level_exp", 150},
                                                    {"current_title_level", 0},
                                                    {"total_winning_rounds", 0},
                                                    {"total_losing_rounds", 0},
                                                    {"best_winning_score", 0},
                                                    {"worst_losing_score", 0}}};

bool is_empty(const py::object& value) { return value.is_none() || !py::bool_(value); }

py::object first_avatar_of_settings() {
    py::object avatars = global("params").attr("get")("avatar_files", global("avatar_files_default"));
    return avatars[py::int_(0)];
}

void send_avatar(const py::object& api_client, const py::object& avatar) {
    api_client.attr("update_profile_settings")(py::arg("avatar") = avatar);
    toolkit::log_info("Updating profile avatar to: %s", avatar);
}

// A path kept by an older client is reduced to its file name; a server picture ("http...")
// stays whole.
py::object reduced_avatar(const py::object& api_client, py::str avatar) {
    const std::string text = avatar;
    if (avatar.attr("startswith")("http").cast<bool>()) return avatar;
    if (text.find('\\') != std::string::npos) {
        avatar = avatar.attr("replace")("\a", "\\a").attr("split")("\\")[py::int_(-1)];
    } else if (text.find('/') != std::string::npos) {
        avatar = avatar.attr("split")("/")[py::int_(-1)];
    } else {
        return avatar;
    }
    send_avatar(api_client, avatar);
    return avatar;
}

void update_local_params(const py::object& profile, const py::object& api_client) {
    if (is_empty(profile)) return;
    py::dict params = global("params");
    const bool chinese = profile.attr("get")("language").equal(py::str("zh-hans"));
    set_global("language", py::str(chinese ? "CHN" : "ENG"));
    startup::set_preferred_language(chinese, api_client);
    params["language"] = global("language");

    py::object avatar = profile.attr("get")("avatar");
    if (is_empty(avatar)) {
        avatar = first_avatar_of_settings();
        send_avatar(api_client, avatar);
    } else {
        toolkit::log_info("Updating local params with avatar file: %s", avatar);
    }
    if (py::isinstance<py::str>(avatar)) avatar = reduced_avatar(api_client, avatar);

    py::list avatars = global("avatar_files");
    avatars[0] = avatar;
    params["avatar_files"] = avatars;
    // A label cannot show none: a profile without a nickname gives the empty text.
    py::object nickname = profile.attr("get")("nickname");
    params["nickname"] = nickname.is_none() ? py::str("") : nickname;
    global("save_params")(params);
}

void update_local_records(const py::object& profile) {
    if (is_empty(profile)) return;
    py::dict records;
    for (const RecordField& field : kRecordFields) records[field.key] = profile.attr("get")(field.key, field.fallback);
    set_global("player_records", records);
}

}  // namespace

void define_profile_sync(py::module_& m) {
    m.def("update_local_params", &update_local_params, py::arg("profile_data"), py::arg("api_client"),
          "Copies the profile's language, avatar and nickname into the settings and saves them.");
    m.def("update_local_records", &update_local_records, py::arg("profile_data"),
          "Replaces player_records with the records of the profile.");
}

}  // namespace quorv::quorvan::app
