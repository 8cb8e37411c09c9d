// The interface language: the first-run guess from the device, and loading a language's
// texts into the module's text variables.
#include <optional>
#include <string>

#include "quorvan/account_calls.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/startup/steps.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/python_errors.hpp"

namespace quorv::quorvan::startup {

namespace {

// Set at every call, in this order.
constexpr const char* kEveryCallTexts[] = {
    "window_title", "player_host_text", "player_name_text", "player_partner_text_1", "player_partner_text_2",
    "player_level_titles", "baguo_message", "suit_names", "assign_message", "play_message_0", "play_message_1",
    "play_message_2", "play_message_3", "play_message_4", "play_message_5", "play_message_6", "flush_message_1",
    "flush_message_2", "flush_message_3", "flush_message_S", "protect_host_message_s", "protect_host_message_f",
    "no_call_message", "wait_anti_call_message", "ask_anti_call_message", "wait_assign_bottom_message",
    "no_anti_call_message", "reveal_called_card_message", "partner_revealed_message", "show_trick_history_message",
    "complete_trick_history_message", "history_button_text", "auto_button_text", "manual_button_text",
    "login_button_text", "logout_button_text", "start_button_text", "chat_button_text", "mute_button_text",
    "leave_button_text", "game_menu_text"};

// Set only when the interface is initialised; a later switch relabels these widgets itself.
constexpr const char* kInitialisationTexts[] = {
    "call_label_text", "trump_label_text", "score_label_text", "help_label_text", "friend_label_text",
    "new_button_text", "save_button_text", "load_button_text", "settings_button_text", "dashboard_button_text",
    "language_button_text", "assign_button_text", "play_button_text"};

// Only the prefix counts, in any letter case: "zh_CN", "ZH-Hant" and "zh" match, "en_US" does not.
bool names_chinese(const py::handle& text) {
    return py::str(text).attr("lower")().attr("startswith")("zh").cast<bool>();
}

py::str answer(bool chinese) { return py::str(chinese ? "CHN" : "ENG"); }

// Android and iOS decide alone when their bridge answers; none sends the caller on.
std::optional<bool> platform_says_chinese() {
    const std::string platform = py::str(global("PLAT_FORM"));
    if (platform == "android") {
        py::object locale = import_name("jnius", "autoclass")("java.util.Locale");
        py::object code = locale.attr("getDefault")().attr("getLanguage")();
        // An empty code is an answer too: not Chinese.
        return py::bool_(code) && names_chinese(code);
    }
    if (platform == "ios") {
        // NSUserDefaults is the class that probe_ios binds, so the device profile must be set
        // before this runs.
        py::object defaults = global("NSUserDefaults").attr("standardUserDefaults")();
        py::object languages = defaults.attr("objectForKey_")("AppleLanguages");
        // No language list still settles the matter as not Chinese; the locale is not asked.
        if (languages.is_none()) return false;
        py::object first = languages.attr("objectAtIndex_")(0);
        // The bridge may hand over a string object instead of text; UTF8String gives its
        // characters.
        if (py::hasattr(first, "UTF8String")) first = first.attr("UTF8String")();
        return names_chinese(first);
    }
    return std::nullopt;
}

// The language code of the system's default locale, such as zh_CN.
bool default_locale_is_chinese() {
    // The context manager is driven by hand, so __exit__ has to run on both the normal and the
    // failing path; otherwise the "ignore" filter below would stay in force for the whole process.
    py::object warnings = import_name("warnings", "catch_warnings")();
    warnings.attr("__enter__")();
    py::object code;
    try {
        import_name("warnings", "simplefilter")("ignore", import_name("builtins", "DeprecationWarning"));
        // getdefaultlocale gives a (language, encoding) pair; the language is None when no locale
        // is set, which counts as not Chinese below.
        code = import_name("locale", "getdefaultlocale")()[py::int_(0)];
    } catch (...) {
        warnings.attr("__exit__")(py::none(), py::none(), py::none());
        throw;
    }
    warnings.attr("__exit__")(py::none(), py::none(), py::none());
    return !code.is_none() && py::bool_(code) && names_chinese(code);
}

// Either variable is enough: an English LC_ALL does not stop a Chinese LANG from being found.
bool environment_is_chinese() {
    py::object environ = import_name("os", "environ");
    for (const char* name : {"LC_ALL", "LANG"}) {
        py::object value = environ.attr("get")(name);
        if (!value.is_none() && py::bool_(value) && names_chinese(value)) return true;
    }
    return false;
}

// Asks the platform, then the locale, then the environment, and a Python error in one step only
// moves on to the next. A platform answer is final, even "ENG", while the locale ends the search
// only when it is Chinese. On a desktop with LC_ALL=en_US and LANG=zh_CN the platform gives none,
// the locale says en_US, and the environment check then finds LANG, so the result is "CHN".
py::str detect_default_language() {
    auto from_platform = toolkit::unless_python_error([] {
        const auto chinese = platform_says_chinese();
        return chinese ? py::object(answer(*chinese)) : py::object(py::none());
    });
    if (from_platform && !from_platform->is_none()) return *from_platform;
    auto from_locale = toolkit::unless_python_error([] { return py::bool_(default_locale_is_chinese()); });
    if (from_locale && from_locale->cast<bool>()) return answer(true);
    auto from_environment = toolkit::unless_python_error([] { return py::bool_(environment_is_chinese()); });
    return answer(from_environment && from_environment->cast<bool>());
}

// The file is closed on both paths, so text that is not valid JSON raises without leaving it open.
py::object read_language_file(const py::object& path) {
    py::object file = import_name("builtins", "open")(path, py::arg("encoding") = "utf-8");
    py::object texts;
    try {
        texts = import_name("json", "load")(file);
    } catch (...) {
        file.attr("close")();
        throw;
    }
    file.attr("close")();
    return texts;
}

// On the account's worker: the reachability check waits as long as the update.
void send_language(const py::object& language) {
    // Without a connection the update is skipped, not queued; the language chosen on this device
    // stays in force.
    if (global("is_connected")().cast<bool>()) {
        global("api_client").attr("update_profile_settings")(py::arg("language") = language);
    }
}

// Any value other than "CHN" selects English. The language code is set before the texts are read,
// since the account update at the end sends that code. Both language files must hold every key of
// the lists used here: a missing one raises, and the texts after it keep their old values.
void set_gui_language(const py::object& to_language, const py::object& is_initialization) {
    const bool chinese = to_language.equal(py::str("CHN"));
    set_preferred_language(chinese, global("api_client"));
    py::object texts = read_language_file(global(chinese ? "language_file_chn" : "language_file_eng"));
    for (const char* key : kEveryCallTexts) set_global(key, texts[key]);
    if (py::bool_(is_initialization)) {
        for (const char* key : kInitialisationTexts) set_global(key, texts[key]);
    }
    // The code is bound into the call now, so a further switch before the worker gets to it does
    // not change what this update sends.
    if (global_as<bool>("IS_LOGGED_IN")) {
        on_account_lane("The language's update",
                        toolkit::bind_partial(py::cpp_function(&send_language, py::name("send_language")),
                                              global("preferred_language")));
    }
}

}  // namespace

// Keeps the module's preferred_language and the client's language on the same code. The client is
// a parameter, so the caller decides which one is set.
void set_preferred_language(bool chinese, const py::object& client) {
    py::str code(chinese ? "zh-hans" : "en");
    set_global("preferred_language", code);
    client.attr("language") = code;
}

void define_language_detection(py::module_& m) {
    m.def("detect_default_language", &detect_default_language,
          "\"CHN\" when the device's language is Chinese, else \"ENG\".");
}

// is_initialization defaults to false, so a plain call leaves the texts of kInitialisationTexts as
// they were.
void define_gui_language(py::module_& m) {
    m.def("set_gui_language", &set_gui_language, py::arg("to_language"), py::arg("is_initialization") = false,
          "Loads the interface texts of a language and sets the server's language code.");
}

// Passes true to load both text lists. It goes through the module's own function, so
// define_gui_language must have run, and language, api_client, IS_LOGGED_IN and the language file
// paths must already be set.
void apply_start_language(py::module_&) { global("set_gui_language")(global("language"), true); }

}  // namespace quorv::quorvan::startup
