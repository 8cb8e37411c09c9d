// The server profile copied into the local settings and the records. Only values of the
// expected type and a sane size are taken; for any other the local value stays, and a
// warning names the field. A settings or records field that kept its local value is noted as
// refused, so that the local value is never sent over the server's own.
#include <optional>
#include <string>

#include "core/picture/picture_address.hpp"
#include "quorvan/app/app.hpp"
#include "quorvan/app/records_intake.hpp"
#include "quorvan/app/refused_profile_fields.hpp"
#include "quorvan/checked_values.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/startup/steps.hpp"
#include "quorvan/tolerant_save.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::app {

namespace {

bool is_empty(const py::object& value) { return value.is_none() || !py::bool_(value); }

void log_kept(const char* key, const py::handle& value) {
    toolkit::log_warning("The profile's %s is not usable (a %s); the local one is kept.", key,
                         py::type::handle_of(value).attr("__name__"));
}

py::object first_avatar_of_settings() {
    py::object avatars = global("params").attr("get")("avatar_files", global("avatar_files_default"));
    return avatars[py::int_(0)];
}

void send_avatar(const py::object& api_client, const py::object& avatar) {
    api_client.attr("update_profile_settings")(py::arg("avatar") = avatar);
    toolkit::log_info("Updating profile avatar to: %s", avatar);
}

// A path kept by an older client is reduced to its file name when that names one of the
// game's own avatars, and the name goes back to the server. Anything else stays whole: a
// server picture ("http..."), or an uploaded one the server names by a path of its own,
// which no file name here could show.
std::optional<py::str> built_in_name_of(const py::str& avatar) {
    const std::string text = avatar;
    if (avatar.attr("startswith")("http").cast<bool>()) return std::nullopt;
    py::str name;
    if (text.find('\\') != std::string::npos) {
        name = avatar.attr("replace")("\a", "\\a").attr("split")("\\")[py::int_(-1)];
    } else if (text.find('/') != std::string::npos) {
        name = avatar.attr("split")("/")[py::int_(-1)];
    } else {
        return std::nullopt;
    }
    if (!is_built_in_avatar(name)) return std::nullopt;
    return name;
}

// A file name, or an address pictures are taken from.
bool is_taken_avatar(const py::object& avatar) {
    return !core::picture::has_scheme(py::str(avatar).cast<std::string>()) || is_shown_picture_address(avatar);
}

// The avatar the settings take from the profile; none keeps the local one. A path that
// reduces to one of the game's own avatars is taken as that name, whatever the path held.
std::optional<py::object> profile_avatar(const py::dict& profile, const py::object& api_client) {
    py::object avatar = profile.attr("get")("avatar");
    if (is_empty(avatar)) {
        note_profile_field("avatar", false);
        avatar = first_avatar_of_settings();
        send_avatar(api_client, avatar);
        return avatar;
    }
    std::optional<py::str> built_in;
    if (is_text_within(avatar, kMaxAvatarLength)) built_in = built_in_name_of(avatar);
    const bool refused = !built_in && (!is_usable_avatar(avatar) || !is_taken_avatar(avatar));
    note_profile_field("avatar", refused);
    if (refused) {
        log_kept("avatar", avatar);
        return std::nullopt;
    }
    toolkit::log_info("Updating local params with avatar file: %s", avatar);
    if (!built_in) return avatar;
    send_avatar(api_client, *built_in);
    return *built_in;
}

void take_language(const py::dict& profile, py::dict& params, const py::object& api_client) {
    py::object language = profile.attr("get")("language");
    const bool refused = !language.is_none() && !is_text_within(language, kMaxNameLength);
    note_profile_field("language", refused);
    if (refused) {
        log_kept("language", language);
        return;
    }
    const bool chinese = language.equal(py::str("zh-hans"));
    set_global("language", py::str(chinese ? "CHN" : "ENG"));
    startup::set_preferred_language(chinese, api_client);
    params["language"] = global("language");
}

// A label cannot show none: a profile without a nickname gives the empty text.
void take_nickname(const py::dict& profile, py::dict& params) {
    py::object nickname = profile.attr("get")("nickname");
    const bool refused = !nickname.is_none() && !is_usable_nickname(nickname);
    note_profile_field("nickname", refused);
    if (nickname.is_none()) {
        params["nickname"] = py::str("");
    } else if (!refused) {
        params["nickname"] = nickname;
    } else {
        log_kept("nickname", nickname);
    }
}

// The profile as a record, or none (logged) when it is empty or something else.
std::optional<py::dict> profile_record(const py::object& profile) {
    if (is_empty(profile)) return std::nullopt;
    if (!py::isinstance<py::dict>(profile)) {
        toolkit::log_warning("The profile is not a record (a %s); nothing is taken from it.",
                             py::type::handle_of(profile).attr("__name__"));
        return std::nullopt;
    }
    return py::reinterpret_borrow<py::dict>(profile);
}

void update_local_params(const py::object& profile_data, const py::object& api_client) {
    const std::optional<py::dict> profile = profile_record(profile_data);
    if (!profile) return;
    py::dict params = global("params");
    take_language(*profile, params, api_client);
    py::list avatars = global("avatar_files");
    if (const std::optional<py::object> avatar = profile_avatar(*profile, api_client)) avatars[0] = *avatar;
    params["avatar_files"] = avatars;
    take_nickname(*profile, params);
    save_or_warn("the settings", [&] { global("save_params")(params); });
}

// The local value of a records field: player_records' own when usable, else the default.
py::int_ local_record_value(const RecordField& field) {
    py::object records = global("player_records");
    if (py::isinstance<py::dict>(records) && records.contains(field.key)) {
        if (const std::optional<py::int_> value = record_value(field, records[field.key])) return *value;
    }
    return py::int_(field.fallback);
}

// A records field the profile lacks or holds unusable keeps its local value for this device's
// display. It is noted as refused, and so is every field a round works out from a refused
// level or experience: none of them goes back over the server's own.
void update_local_records(const py::object& profile_data) {
    const std::optional<py::dict> profile = profile_record(profile_data);
    if (!profile) return;
    py::dict records;
    py::set refused;
    for (const RecordField& field : kRecordFields) {
        std::optional<py::int_> value;
        if (profile->contains(field.key)) {
            value = record_value(field, (*profile)[field.key]);
            if (!value) log_kept(field.key, (*profile)[field.key]);
        } else {
            toolkit::log_warning("The profile has no %s; the local one is kept.", field.key);
        }
        if (!value) refused.add(field.key);
        records[field.key] = value ? *value : local_record_value(field);
    }
    const bool progress_refused = refused.contains("current_level") || refused.contains("current_exp");
    for (const RecordField& field : kRecordFields) {
        note_profile_field(field.key, refused.contains(field.key) || (progress_refused && field.follows_progress));
    }
    set_global("player_records", records);
}

}  // namespace

void define_profile_sync(py::module_& m) {
    define_refused_profile_fields(m);
    m.def("update_local_params", &update_local_params, py::arg("profile_data"), py::arg("api_client"),
          "Copies the profile's language, avatar and nickname into the settings and saves them.");
    m.def("update_local_records", &update_local_records, py::arg("profile_data"),
          "Replaces player_records with the records of the profile.");
}

}  // namespace quorv::quorvan::app
