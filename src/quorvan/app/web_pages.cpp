// Opening a web address outside the application: iOS, Android, xdg-open on Linux, and the
// default web browser otherwise. Only http and https addresses are opened, and no log line
// carries more of an address than its scheme and host.
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/launch/detached_start.hpp"
#include "core/launch/environment.hpp"
#include "core/launch/program_search.hpp"
#include "quorvan/app/app.hpp"
#include "quorvan/module_state.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/python_errors.hpp"
#include "toolkit/released_gil.hpp"

namespace quorv::quorvan::app {

namespace launch = core::launch;

namespace {

// Handed on to xdg-open whenever this process has them with a value.
constexpr const char* kSessionVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "XDG_SESSION_TYPE",
                                             "DBUS_SESSION_BUS_ADDRESS"};

launch::Environment python_environment() {
    launch::Environment env;
    // os.environ is a mapping but not a dict, so the cast copies it into one. The result is a
    // snapshot that later changes to os.environ do not reach.
    for (const auto& [name, value] : import_name("os", "environ").cast<py::dict>()) {
        env.emplace_back(py::str(name).cast<std::string>(), py::str(value).cast<std::string>());
    }
    return env;
}

launch::Environment cleaned_environment() {
    return launch::clean_env_for_external_gui(python_environment(), launch::user_home_directory());
}

py::dict clean_env_for_external_gui() {
    py::dict env;
    for (const auto& [name, value] : cleaned_environment()) env[py::str(name)] = py::str(value);
    return env;
}

// Overwrites the entry in place when the name is present and appends it otherwise, so the list
// does not gain a second entry of the same name.
void set_variable(launch::Environment& env, const std::string& name, const std::string& value) {
    for (auto& entry : env) {
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    }
    env.emplace_back(name, value);
}

// "scheme://host[:port]": the address without its user part, path, query and fragment.
std::string scheme_and_host(const py::object& parts) {
    const std::string netloc = py::str(parts.attr("netloc"));
    // The last "@" ends the user part, as that part may hold one itself: "name@host:8080" gives
    // "host:8080". Without an "@" the whole netloc is used.
    const auto at = netloc.rfind('@');
    return py::str(parts.attr("scheme")).cast<std::string>() + "://" +
           (at == std::string::npos ? netloc : netloc.substr(at + 1));
}

// pyobjus writes the colons of an Objective-C selector as underscores, which is why these method
// names end in one. With None as completion handler, nothing reports back whether the page opened.
void open_on_ios(const py::object& web_url) {
    py::object autoclass = import_name("pyobjus", "autoclass");
    py::object url = autoclass("NSURL").attr("URLWithString_")(web_url);
    py::object application = autoclass("UIApplication").attr("sharedApplication")();
    py::object options = autoclass("NSDictionary").attr("dictionary")();
    application.attr("openURL_options_completionHandler_")(url, options, py::none());
}

void open_on_android(const py::object& web_url) {
    py::object autoclass = import_name("jnius", "autoclass");
    py::object intent_class = autoclass("android.content.Intent");
    py::object uri = autoclass("android.net.Uri");
    // A view intent leaves the choice of application to Android. A failure surfaces as a Python
    // error, which open_urls logs.
    py::object intent = intent_class(intent_class.attr("ACTION_VIEW"), uri.attr("parse")(web_url));
    global("PythonActivity").attr("mActivity").attr("startActivity")(intent);
}

// True when xdg-open was found and started.
bool open_with_xdg_open(const std::string& address) {
    const std::optional<std::string> program = launch::find_program("xdg-open", launch::process_search_path());
    // False sends open_urls on to the webbrowser route, as does a failed start below.
    if (!program) return false;
    toolkit::log_info("Using xdg-open at %s", *program);
    launch::Environment env = cleaned_environment();
    py::object environ = import_name("os", "environ");
    for (const char* name : kSessionVariables) {
        py::object value = environ.attr("get")(name);
        // Set after the cleaning, so this process's own values win over whatever the cleaned
        // environment holds. An unset or empty variable leaves the cleaned entry alone.
        if (!value.is_none() && py::len(value) > 0) set_variable(env, name, value.cast<std::string>());
    }
    // The GIL is released only inside the lambda, where plain C++ values are used, and is held
    // again before the error is logged.
    const std::error_code failed = [&] {
        toolkit::ReleasedGil release;
        return launch::start_detached(*program, {address}, env);
    }();
    if (!failed) return true;
    toolkit::log_error("xdg-open failed: %s", failed.message());
    return false;
}

// Python's webbrowser starts a background browser (gio, x-www-browser, a BROWSER entry ending
// in "&") and never waits for it: each page opened that way left a zombie child for as long
// as the game ran. Such a browser's command is started here instead, detached and reaped.
// False when the default browser is of another kind, or could not be started this way.
bool opened_in_background_browser(const py::object& web_url) {
    py::module_ webbrowser = py::module_::import("webbrowser");
    py::object browser;
    try {
        browser = webbrowser.attr("get")();
    } catch (py::error_already_set& error) {
        // webbrowser.get raises this error when it finds no runnable browser; the caller then
        // tries webbrowser.open. Other errors go up to open_urls.
        if (!error.matches(webbrowser.attr("Error"))) throw;
        return false;
    }
    if (!py::isinstance(browser, webbrowser.attr("BackgroundBrowser"))) return false;
    std::string program = py::str(browser.attr("name"));
    // A bare name is looked up on the search path; one with a slash is already a path and is used
    // as it is.
    if (program.find('/') == std::string::npos) {
        const std::optional<std::string> found = launch::find_program(program, launch::process_search_path());
        if (!found) return false;
        program = *found;
    }
    std::vector<std::string> arguments;
    for (py::handle argument : browser.attr("args")) {
        // "%s" marks the place of the address: the arguments "--new-tab" and "%s" become
        // "--new-tab" and the address. Arguments without it pass unchanged.
        arguments.push_back(py::str(argument.attr("replace")("%s", web_url)).cast<std::string>());
    }
    // webbrowser.open raises this audit event itself. It is bypassed here, so the event is raised
    // by hand, before the start, and a hook that raises still prevents the page from opening.
    import_name("sys", "audit")("webbrowser.open", web_url);
    const launch::Environment env = python_environment();
    // Declared after everything that touches Python: the environment is already copied into C++
    // strings. Being the last local, it is destroyed first, so the GIL is back before the Python
    // objects above are released.
    toolkit::ReleasedGil release;
    return !launch::start_detached(program, arguments, env);
}

// Checks the address, then takes one route by platform. iOS and Android end in their own branch
// whether or not it worked; Linux goes on to webbrowser when xdg-open is not found or fails; other
// platforms go straight there.
void open_urls(const py::object& web_url) {
    if (!py::isinstance<py::str>(web_url)) {
        toolkit::log_warning("Refused to open a web page: the address is not text.");
        return;
    }
    py::object parts = import_name("urllib.parse", "urlsplit")(web_url);
    const std::string shown = scheme_and_host(parts);
    toolkit::log_info("Opening webpage: %s", shown);
    const std::string scheme = py::str(parts.attr("scheme").attr("lower")());
    // An address without a scheme gives an empty text and is refused too.
    if (scheme != "http" && scheme != "https") {
        toolkit::log_warning("Refused to open a web page of scheme %s: only http and https are opened.",
                             parts.attr("scheme"));
        return;
    }
    if (py::bool_(global("IS_IOS"))) {
        toolkit::unless_python_error([&] {
            open_on_ios(web_url);
            return py::none();
        });
        return;
    }
    if (py::bool_(global("IS_ANDROID"))) {
        try {
            open_on_android(web_url);
        } catch (py::error_already_set& error) {
            if (!toolkit::is_ordinary_error(error)) throw;
            toolkit::log_error_with_trace(error, "Android open_url failed: %s", error.value());
        }
        return;
    }
    if (py::str(global("PLAT_FORM")).attr("lower")().equal(py::str("linux"))) {
        try {
            if (open_with_xdg_open(web_url.cast<std::string>())) return;
        } catch (py::error_already_set& error) {
            if (!toolkit::is_ordinary_error(error)) throw;
            toolkit::log_error_with_trace(error, "xdg-open failed: %s", error.value());
        }
    }
    try {
        // new=1 asks for a new browser window where the browser allows it.
        if (!opened_in_background_browser(web_url)) import_name("webbrowser", "open")(web_url, py::arg("new") = 1);
    } catch (py::error_already_set& error) {
        if (!toolkit::is_ordinary_error(error)) throw;
        toolkit::log_error_with_trace(error, "webbrowser.open failed for %s: %s", shown, error.value());
    }
}

}  // namespace

void define_web_pages(py::module_& m) {
    m.def("clean_env_for_external_gui", &clean_env_for_external_gui,
          "A copy of the environment fit for starting an outside graphical program.");
    m.def("open_urls", &open_urls, py::arg("web_url"), "Opens an http or https address in the platform's browser.");
}

}  // namespace quorv::quorvan::app
