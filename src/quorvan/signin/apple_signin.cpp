// Apple sign-in: the dispatch by platform, the desktop flow through the game server's start
// page and the loopback server, and the outcomes of the exchange and of the iOS bridge.
#include "core/oauth/pkce.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/signin/loopback_flow.hpp"
#include "quorvan/signin/sign_in_outcome.hpp"
#include "quorvan/signin/redirect_values.hpp"
#include "quorvan/signin/signin.hpp"
#include "quorvan/signin/signin_texts.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::signin {

namespace {

using toolkit::log_info;

// Starts Apple sign-in in the way the platform needs and brings its result to the screen or the
// game server. On the desktop start_apple_login runs the browser flow and hands the resulting
// record straight to login_with_apple, while Android and iOS are passed on to their own objects.
// The iOS road comes back through on_apple_login_result, which either shows an error or signs in
// with the data. The functions find each other's published forms by name in the module.
void on_apple_login_result(const py::object& success, const py::dict& data) {
    require_table_screen();
    if (!py::bool_(success)) {
        py::object error = data.attr("get")("error");
        // A record without an error text still gives the player a message.
        show_error(error.is_none() ? py::str(kAppleLoginFailed) : error);
        return;
    }
    sign_in_with(data);
}

py::dict start_apple_login_desktop(const py::str& platform) {
    log_info("start_apple_login_desktop: platform is %s", platform);
    // One token serves both the flow and the desktop_state parameter, so the start page and the
    // loopback side work with the same value.
    const py::str state = random_token(core::oauth::kStateBytes);
    // The address builder captures local values by reference, so the flow has to be run before
    // this function returns. It is called with the redirect address because that is known only to
    // the flow.
    LoopbackFlow flow{"tokens", state, "result", [] { log_info("start_apple_login_desktop: trying"); },
                      [&](const py::str& redirect_uri) {
                          log_info("start_apple_login_desktop: redirect_uri is %s", redirect_uri);
                          py::list query;
                          query.append(py::make_tuple("platform", platform));
                          query.append(py::make_tuple("local_redirect_uri", redirect_uri));
                          query.append(py::make_tuple("desktop_state", state));
                          py::str address = py::str(global("APPLE_WEB_START_ENDPOINT")) + py::str("?") +
                                            form_encoded(query);
                          // The query contains the state token, so the log gets the shortened form
                          // while the full address is returned.
                          log_info("start_apple_login_desktop: auth_url is %s", loggable_address(address));
                          return address;
                      }};
    std::optional<LoopbackOutcome> outcome = run_loopback_flow(flow);
    // The order matters: no outcome at all means another flow is active, then a reported error
    // wins over a success value, and only when both are empty is the missing result reported.
    if (!outcome) return error_record(py::str(kFlowAlreadyActiveCode));
    if (py::bool_(outcome->auth_error)) return error_record(outcome->auth_error);
    if (py::bool_(outcome->success)) return outcome->success;
    return error_record(localized(kNoAppleResult));
}

// An error record from the desktop flow arrives here just as a record with tokens does. The
// request is passed as a callable, which leaves it to exchange_and_show whether and when to send
// it.
void login_with_apple(const py::object& platform, const py::dict& callback_result) {
    exchange_and_show(callback_result, [&] {
        return global("api_client").attr("login_with_apple_backend")(
            platform, callback_result, py::arg("language") = global("preferred_language"),
            py::arg("install_id") = global("INSTALL_ID"));
    });
}

py::object start_apple_login(const py::str& platform) {
    const std::string name = platform;
    if (name == "desktop") {
        log_info("start apple login desktop");
        py::dict record = start_apple_login_desktop(platform);
        // Only the key names are logged, since the values can be tokens.
        log_info("callback_result obtained: %s", py::list(record.attr("keys")()));
        login_with_apple(platform, record);
        return py::none();
    }
    if (name == "android") {
        return global("mobile_oauth").attr("start_apple_login_mobile")(py::arg("platform") = platform);
    }
    if (name == "ios") {
        // The callback is fetched from the module at this moment, so it is the published function
        // that define_apple_signin registers below.
        return global("apple_oauth").attr("start_apple_login_ios")(py::arg("callback") = global("on_apple_login_result"));
    }
    log_info("[Apple Sign In] invalide platform: %s", platform);
    return py::none();
}

}  // namespace

void define_apple_signin(py::module_& m) {
    m.def("on_apple_login_result", &on_apple_login_result, py::arg("success"), py::arg("data"));
    m.def("start_apple_login_desktop", &start_apple_login_desktop, py::arg("platform") = "desktop");
    m.def("login_with_apple", &login_with_apple, py::arg("platform"), py::arg("callback_result"));
    m.def("start_apple_login", &start_apple_login, py::arg("platform"));
}

}  // namespace quorv::quorvan::signin
