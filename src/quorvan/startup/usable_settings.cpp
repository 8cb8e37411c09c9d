/*
 * Decides which stored settings can be taken as they stand and builds a reduced record from the
 * rest. Both public functions judge each value through one key-to-check lookup, so the yes-or-no
 * answer and the filtered copy apply the same rule. The avatar list has a path of its own, because
 * a list with some bad entries is mended instead of refused. The defaults are read from the
 * module's globals, so these must be set before either function is called.
 */
#include "quorvan/startup/usable_settings.hpp"

#include <cstring>

#include "quorvan/checked_values.hpp"
#include "quorvan/module_state.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::startup {

namespace {

constexpr const char* kAvatarFiles = "avatar_files";
constexpr std::size_t kSeats = 4;

bool is_name(const py::handle& value) { return is_text_within(value, kMaxNameLength); }
// A profile without a nickname leaves none in the settings.
bool is_stored_nickname(const py::handle& value) { return value.is_none() || is_usable_nickname(value); }
// load_params hands the music file over as a path.
bool is_music_file(const py::handle& value) {
    // Covers the concrete path classes too, since they derive from PurePath; the length is
    // measured on the path's text.
    if (py::isinstance(value, import_name("pathlib", "PurePath"))) return is_text_within(py::str(value), kMaxPathLength);
    return is_text_within(value, kMaxPathLength);
}

struct SettingCheck {
    const char* key;
    bool (*usable)(const py::handle&);
};

constexpr SettingCheck kChecks[] = {
    {"first_time_run", &is_flag}, {"language", &is_name},      {"theme_main", &is_name},
    {"background_theme", &is_name}, {"nickname", &is_stored_nickname}, {"music_file", &is_music_file},
    {"music_on", &is_flag},       {"sound_effect_on", &is_flag},
};

// The player's own avatar may be missing: the start-up puts the first default in its place.
bool is_avatar_entry(const py::handle& entry, std::size_t seat) {
    // Only seat 0 may hold None; a None at seats 1 to 3 is unusable and gets that seat's default.
    return is_usable_avatar(entry) || (seat == 0 && entry.is_none());
}

// The length is not checked: an empty list passes, and so does one of five usable entries.
bool is_avatar_list(const py::handle& value) {
    if (!py::isinstance<py::list>(value)) return false;
    std::size_t seat = 0;
    for (py::handle entry : value) {
        if (!is_avatar_entry(entry, seat++)) return false;
    }
    return true;
}

bool is_usable(const char* key, const py::handle& value) {
    // Compared by content, since == on two const char* would compare addresses.
    if (std::strcmp(key, kAvatarFiles) == 0) return is_avatar_list(value);
    for (const SettingCheck& check : kChecks) {
        if (std::strcmp(key, check.key) == 0) return check.usable(value);
    }
    // A key without a check of its own is accepted with any value.
    return true;
}

void log_refused(const py::handle& key, const py::handle& value) {
    toolkit::log_warning("The settings' %s is not usable (a %s); it takes its default.", key,
                         py::type::handle_of(value).attr("__name__"));
}

// The list with each unusable entry replaced by its seat's default; beyond the seats, dropped.
py::list repaired_avatar_list(const py::list& stored) {
    py::list defaults = global("avatar_files_default");
    py::list avatars;
    std::size_t seat = 0;
    for (py::handle entry : stored) {
        if (is_avatar_entry(entry, seat)) {
            avatars.append(entry);
        } else if (seat < kSeats) {
            toolkit::log_warning("The settings' avatar of seat %s is not usable (a %s); it takes its default.", seat,
                                 py::type::handle_of(entry).attr("__name__"));
            // A stored [None, bad, ok, ok, bad] becomes [None, defaults[1], ok, ok]: the last
            // entry is past seat 3 and goes without a log line.
            avatars.append(defaults[seat]);
        }
        ++seat;
    }
    return avatars;
}

}  // namespace

bool holds_usable_settings(const py::dict& record) {
    for (const auto& [key, value] : global("params_default").cast<py::dict>()) {
        // The presence test comes first because reading a missing key from the dict would raise
        // KeyError.
        if (!record.contains(key) || !is_usable(py::str(key).cast<std::string>().c_str(), record[key])) return false;
    }
    return true;
}

py::dict usable_part_of_settings(const py::dict& stored) {
    py::dict usable;
    for (const auto& [key, value] : stored) {
        const std::string name = py::str(key);
        if (is_usable(name.c_str(), value)) {
            usable[key] = value;
        } else if (name == kAvatarFiles && py::isinstance<py::list>(value)) {
            // The borrow makes no type check itself; it relies on the list test in the condition
            // above.
            usable[key] = repaired_avatar_list(py::reinterpret_borrow<py::list>(value));
        } else {
            log_refused(key, value);
        }
    }
    return usable;
}

}  // namespace quorv::quorvan::startup
