// "Sign in with Google" and "Sign in with Apple": the provider's client id is fetched on the
// dialog's worker; with it the sign-in flow runs on a worker thread of its own.
#include <string>

#include "quorvan/accounts/account_texts.hpp"
#include "quorvan/accounts/accounts.hpp"
#include "quorvan/accounts/form_support.hpp"
#include "quorvan/handler_guard.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/threads.hpp"

namespace quorv::quorvan::accounts {

namespace {

// Holds what differs between the two sign-ins, so that start_provider and start_flow can serve
// both. The requests and flows are kept as names and looked up when used, so renaming the Python
// side means changing the tables below as well.
struct Provider {
    const char* name;  // for the handler guard
    Bilingual starting;
    Bilingual no_client_id;
    const Bilingual* obtained;  // shown once the id came back, or none
    const char* client_id_request;
    const char* flow;
    // Decides the flow's arguments: (platform, client_id) when true, (platform) alone when false.
    bool flow_takes_client_id;
    // Must keep exactly one %s, which start_flow fills with the platform.
    const char* log_line;
};

const Provider kGoogle{"on_google_login", text::kGoogleStarting, text::kGoogleNoClientId, nullptr,
                       "get_google_client_id", "start_google_login", true,
                       "Starting Google OAuth2 login for platform: %s"};
const Provider kApple{"on_apple_login", text::kAppleStarting, text::kAppleNoClientId, &text::kAppleObtaining,
                      "get_apple_client_id", "start_apple_login", false, "Starting Apple login for platform: %s"};

// The comparison is made in lower case, so "Android" gives "android"; a name other than the two
// mobile ones, such as "win", becomes "desktop".
py::str platform_name() {
    const std::string platform = py::str(global("PLAT_FORM").attr("lower")());
    return py::str(platform == "android" || platform == "ios" ? platform : "desktop");
}

// The bound callbacks carry a plain bool, which passes through Python as it is, and find their
// table entry again here.
const Provider& provider_of(bool google) { return google ? kGoogle : kApple; }

// On the dialog's worker.
py::object ask_client_id(bool google, const py::str& platform) {
    return global("api_client").attr(provider_of(google).client_id_request)(platform);
}

// On the UI thread, with the server's answer.
void start_flow(bool google, const py::object& state, const py::str& platform, const py::object& client_id) {
    const Provider& provider = provider_of(google);
    // Guarded anew, because this runs when the answer arrives, after start_provider and its own
    // guard have returned.
    guarded(provider.name, [&] {
        // None, a value of another type and an empty string all count as no id. The dialog then
        // stays open, so the player can try again or choose another way in.
        if (!py::isinstance<py::str>(client_id) || py::len(client_id) == 0) {
            show_message(localized(provider.no_client_id));
            return;
        }
        if (provider.obtained != nullptr) show_message(localized(*provider.obtained));
        toolkit::log_info(provider.log_line, platform);
        const py::tuple arguments =
            provider.flow_takes_client_id ? py::tuple(py::make_tuple(platform, client_id)) : py::tuple(py::make_tuple(platform));
        // The thread starts before the dialog is dismissed: if looking up or starting the flow
        // raises, the dismissal is skipped and the dialog remains.
        toolkit::start_thread(global(provider.flow), false, arguments);
        state.attr("login_popup").attr("dismiss")();
    });
}

// First half of a sign-in: shows the starting message, then requests the id, and start_flow takes
// over with the answer. A press while a request is on its way shows the message again but sends
// nothing.
void start_provider(bool google, const py::object& state) {
    const Provider& provider = provider_of(google);
    guarded(provider.name, [&] {
        show_message(localized(provider.starting));
        const py::str platform = platform_name();
        const py::bool_ which(google);
        send_from_dialog("The provider's client id", state, state.attr("login_popup"),
                         toolkit::bind_partial(py::cpp_function(&ask_client_id, py::name("ask_client_id")), which, platform),
                         toolkit::bind_partial(py::cpp_function(&start_flow, py::name("start_provider_flow")), which,
                                               state, platform));
    });
}

void on_google_login(py::object state, const py::args& /*button*/) { start_provider(true, state); }
void on_apple_login(py::object state, const py::args& /*button*/) { start_provider(false, state); }

}  // namespace

// The state may still lack login_popup when this is called; it is needed only at the press.
py::object on_google_login_handler(const py::object& state) {
    return toolkit::bind_partial(py::cpp_function(&on_google_login, py::name("on_google_login")), state);
}

py::object on_apple_login_handler(const py::object& state) {
    return toolkit::bind_partial(py::cpp_function(&on_apple_login, py::name("on_apple_login")), state);
}

}  // namespace quorv::quorvan::accounts
