// initialize_dashboard and open_dashboard_popup: the loading line, then the connection,
// sign-in, token and profile checks of an opening, and its state. The server is asked on a
// worker; the checks are made with its answers on the UI thread, one opening at a time. From
// the press on, the dashboard (or the notice that takes its place) is a layer asked for: the
// back key cancels it, and the loading line goes with it.
#include "quorvan/dashboard/dashboard.hpp"
#include "quorvan/dashboard/dashboard_support.hpp"
#include "quorvan/dashboard/dashboard_texts.hpp"
#include "quorvan/account_calls.hpp"
#include "quorvan/checked_values.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popup_frame.hpp"
#include "quorvan/popups/server_request.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/records.hpp"
#include "toolkit/shown_text.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::dashboard {

namespace {

constexpr double kOpeningDelay = 0.1;

void show_no_network_warning(const py::object& state, const py::args&) {
    guarded_action("The dashboard's warning", state.attr("language"),
                   [&] { global("open_warning_popup")(state.attr("title"), state.attr("message")); });
}

// The values of one opening that its actions share; the popup's widgets join it as they are built.
py::object opening_state(const py::object& language) {
    py::kwargs fields;
    fields["language"] = language;
    fields["title"] = py::str("");
    fields["message"] = py::str("");
    fields["dashboard_popup"] = py::none();
    fields["avatar_img"] = py::none();
    fields["my_user_id"] = py::none();
    fields["user_email"] = py::none();
    fields["nick_name"] = py::str("Player ");
    return toolkit::make_state(fields);
}

bool may_read_profile() {
    return py::bool_(global("IS_LOGGED_IN")) && py::bool_(global("token_manager").attr("access_token"));
}

// The checks before the popup, with whether the server answered; false when one of them ended
// the opening.
bool opening_allowed(const py::object& state, bool connected) {
    const py::object language = state.attr("language");
    if (!connected) {
        state.attr("title") = in_language(text::kNoNetworkTitle, language);
        state.attr("message") = in_language(text::kNoNetworkMessage, language);
        py::cpp_function warning(&show_no_network_warning, py::name("show_no_network_warning"));
        popups::open_after(kOpeningDelay, toolkit::bind_partial(warning, state));
        return false;
    }
    if (!py::bool_(global("IS_LOGGED_IN"))) {
        show_message(in_language(text::kSignInHint, language));
        toolkit::log_warning("You need to log in first to access the dashboard.");
        global("open_login_popup")(py::none());
        return false;
    }
    if (!py::bool_(global("token_manager").attr("access_token"))) {
        toolkit::log_warning("No access token.");
        return false;
    }
    return true;
}

// Takes the profile's values into the opening and LOGGED_IN_METHOD; the nickname as it is shown,
// and one that is no text of a sane length greets as the default one.
void take_profile(const py::object& state, const py::dict& profile) {
    state.attr("user_email") = toolkit::record_field(profile, "email", py::none());
    state.attr("my_user_id") = toolkit::record_field(profile, "user_id", py::none());
    py::object nickname = toolkit::record_field(profile, "nickname", py::str("Player "));
    if (!is_text_within(nickname, kMaxNicknameLength)) nickname = py::str("Player ");
    state.attr("nick_name") = toolkit::shown_text(nickname, toolkit::OutsideText::Name);
    const bool usable_password = py::bool_(toolkit::record_field(profile, "has_usable_password_flag", py::bool_(true)));
    set_global("LOGGED_IN_METHOD", py::str(usable_password ? "pass" : "oauth"));
}

// On the worker: whether the server answers and, when the player may read it, the profile,
// already taken into the settings.
py::tuple ask_server() {
    const bool connected = py::bool_(global("is_connected")());
    py::object profile = py::none();
    if (connected && may_read_profile()) {
        py::object api_client = global("api_client");
        profile = api_client.attr("get_data_profile")();
        if (!profile.is_none()) global("update_local_params")(profile, api_client);
    }
    return py::make_tuple(py::bool_(connected), profile);
}

void open_with_answers(const py::object& state, const py::tuple& answers) {
    guarded_action("open_dashboard_popup", state.attr("language"), [&] {
        if (!opening_allowed(state, py::bool_(answers[0]))) return;
        py::object profile = answers[1];
        if (profile.is_none()) {
            toolkit::log_warning("Failed to load user profile for dashboard.");
            return;
        }
        take_profile(state, toolkit::as_record(profile));
        build_and_open_dashboard(state);
    });
}

// A press while an opening waits for the server opens nothing more.
void open_dashboard_popup(const py::object& language) {
    guarded_action("open_dashboard_popup", language, [&] {
        py::object state = opening_state(language);
        py::object table = table_widget();
        py::cpp_function open(&open_with_answers, py::name("open_dashboard_with_answers"));
        popups::Request request{"The dashboard's opening",
                                py::cpp_function(&ask_server, py::name("ask_server_for_dashboard")),
                                toolkit::bind_partial(open, state), failure_reporter("open_dashboard_popup", language),
                                account_lane()};
        request.opens_a_layer = true;
        request.on_cancelled = line_clearer();
        popups::request_once(table.is_none() ? toolkit::make_state() : table, request, "_dashboard_opening");
    });
}

void open_dashboard_later(const py::args&) { global("open_dashboard_popup")(global("language")); }

void initialize_dashboard(const py::object& /*instance*/) {
    guarded_action("initialize_dashboard", global("language"), [] {
        show_message(localized(text::kLoading));
        popups::open_after(kOpeningDelay, py::cpp_function(&open_dashboard_later, py::name("open_dashboard_later")),
                           line_clearer());
    });
}

}  // namespace

void define_dashboard_opening(py::module_& m) {
    m.def("initialize_dashboard", &initialize_dashboard, py::arg("instance"),
          "Shows the loading line and opens the dashboard 0.1 s later.");
    m.def("open_dashboard_popup", &open_dashboard_popup, py::arg("language") = "ENG",
          "Opens the dashboard after the connection, sign-in, token and profile checks.");
}

}  // namespace quorv::quorvan::dashboard
