// What sign-in needs before the window opens: the endpoint settings, and on Android and iOS
// the objects that receive the redirects the browser or the system hands back.
#include "quorvan/app/app.hpp"
#include "quorvan/pending_areas.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/signin/redirect_values.hpp"
#include "quorvan/startup/deployment_settings.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/python_errors.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::app {

namespace {

constexpr double kPendingLinkDelay = 0.5;

// The redirect callback of the Android receiver.
void route_android_link(const py::object& link) {
    // A link that arrives as another type is turned into its str() form, so on_deep_link_url is
    // handed text either way.
    py::object text = py::isinstance<py::str>(link) ? link : py::str(link);
    global("on_deep_link_url")("android", text);
}

// The Google client id from the server; none when it cannot be had.
py::object google_client_id() {
    // A Python error from the request leaves the answer empty instead of ending the start;
    // wire_android then goes on with none.
    auto answer = toolkit::unless_python_error(
        [] { return global("api_client").attr("get_google_client_id")(global("PLAT_FORM")); });
    if (!answer) toolkit::log_warning("The Google client id could not be read; Google redirects are not accepted.");
    return answer ? *answer : py::none();
}

// Binds the values the receiver needs, then the receiver itself. Only the Google scheme depends on
// the server's answer; the quorvan scheme is in the set either way.
void wire_android(py::module_& m) {
    m.attr("google_client_id") = google_client_id();
    py::set schemes;
    schemes.add(py::str("quorvan"));
    // The module holds this same set object, not a copy, so the Google scheme added below appears
    // in allowed_schemes too.
    m.attr("allowed_schemes") = schemes;
    py::object client_id = global("google_client_id");
    // An empty id counts like none: no scheme is derived from it.
    if (!client_id.is_none() && py::bool_(client_id)) {
        m.attr("google_scheme") = signin::reversed_client_id(client_id);
        schemes.add(global("google_scheme"));
    }
    // Without the receiver class the scheme values stay bound, but no dl_intent is created here.
    if (!constructible("AndroidDeepLinkIntent")) return;
    m.attr("dl_intent") = global("AndroidDeepLinkIntent")(
        py::arg("on_url") = py::cpp_function(&route_android_link, py::name("on_url"), py::arg("url")),
        py::arg("allowed_schemes") = schemes, py::arg("allowed_hosts") = py::set(), py::arg("debug") = global("DEBUG"));
    global("dl_intent").attr("bind")();
}

// Accepts and ignores whatever arguments the scheduler passes to its callback.
void consume_pending_link(const py::args&) { global("ios_consume_pending_deeplink")(py::arg("platform") = "ios"); }

// The two iOS functions are looked up separately, so either may be absent without stopping the
// other. The pending link is taken by a scheduled call, not during the wiring.
void wire_ios() {
    auto bind_listener = defined_global("ios_bind_deeplink_listener");
    if (bind_listener) (*bind_listener)();
    if (defined_global("ios_consume_pending_deeplink")) {
        toolkit::schedule_once(py::cpp_function(&consume_pending_link, py::name("consume_pending_link")),
                               kPendingLinkDelay);
    }
}

}  // namespace

void wire_signin(py::module_& m) {
    py::dict settings = startup::deployment_settings();
    m.attr("GOOGLE_AUTH_ENDPOINT") = settings["google_auth_endpoint"];
    // Bound to none first, so the name exists where MobileOAuth is not built; apple_oauth below
    // follows the same pattern.
    m.attr("mobile_oauth") = py::none();
    const bool android = py::bool_(global("IS_ANDROID"));
    const bool ios = py::bool_(global("IS_IOS"));
    if (py::bool_(global("IS_MOBILE")) && constructible("MobileOAuth")) {
        m.attr("mobile_oauth") = global("MobileOAuth")(py::arg("backend_base") = global("SITE_BASE_URL"));
    }
    // Comes before the platform wiring, so the name already exists if a link is handled as soon as
    // a receiver is bound.
    m.attr("_last_deeplink") = py::none();
    if (android) {
        wire_android(m);
    } else if (ios) {
        wire_ios();
    }
    // The path brings its own leading slash, so a product_site ending in one would give two in a
    // row.
    m.attr("APPLE_WEB_START_ENDPOINT") = py::str(settings["product_site"]) + py::str("/account/apple/start/");
    m.attr("apple_oauth") = py::none();
    if (ios && constructible("IOSMobileOAuth")) {
        m.attr("apple_oauth") = global("IOSMobileOAuth")(py::arg("api_client") = global("api_client"),
                                                        py::arg("language") = global("preferred_language"),
                                                        py::arg("install_id") = global("INSTALL_ID"));
    }
}

}  // namespace quorv::quorvan::app
