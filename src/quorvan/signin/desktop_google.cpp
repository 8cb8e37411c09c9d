// The desktop Google sign-in (authorization code with PKCE, loopback redirect) and the
// exchange of any Google sign-in result with the game server.
#include <string>

#include "core/oauth/pkce.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/signin/google_signin.hpp"
#include "quorvan/signin/loopback_flow.hpp"
#include "quorvan/signin/sign_in_outcome.hpp"
#include "quorvan/signin/redirect_values.hpp"
#include "quorvan/signin/signin.hpp"
#include "quorvan/signin/signin_texts.hpp"

namespace quorv::quorvan::signin {

namespace {

// Obtains a Google authorization code on the desktop and trades sign-in records for a game server
// session. start_google_login_desktop creates the PKCE pair and state, lets the loopback flow open
// the address built by google_authorization_address, and returns a record with either the code or
// an error. login_with_google takes such a record from the desktop or from a mobile link and sends
// it to the server.
py::str b64url(const py::bytes& data) { return py::str(core::oauth::b64url(std::string(data))); }

py::tuple make_pkce() {
    const core::oauth::PkcePair pair = core::oauth::make_pkce();
    return py::make_tuple(pair.verifier, pair.challenge);
}

py::dict start_google_login_desktop(const py::str& client_id) {
    // The challenge goes out in the browser address, while the verifier stays in this process
    // until it joins the record. Redeeming the code takes the verifier that matches the challenge,
    // so both must come from the same pair.
    const core::oauth::PkcePair pkce = core::oauth::make_pkce();
    const py::str verifier(pkce.verifier);
    const py::str challenge(pkce.challenge);
    const py::str state = random_token(core::oauth::kStateBytes);
    // The builder captures the client id, state and challenge by reference, so the flow has to run
    // before this function returns.
    LoopbackFlow flow{"code", state, "auth_code", {}, [&](const py::str& redirect_uri) {
                          return google_authorization_address(client_id, redirect_uri, state, challenge);
                      }};
    std::optional<LoopbackOutcome> outcome = run_loopback_flow(flow);
    // No outcome means another flow is active. A reported error is checked before the code, and an
    // outcome with neither gives the text about the missing code.
    if (!outcome) return error_record(py::str(kFlowAlreadyActiveCode));
    if (py::bool_(outcome->auth_error)) return error_record(outcome->auth_error);
    if (!py::bool_(outcome->success)) return error_record(localized(kNoGoogleCode));
    // The redirect address goes along because OAuth expects the same one when the code is redeemed
    // as in the request that produced it.
    return record_of({{"code", outcome->success}, {"code_verifier", verifier}, {"redirect_uri", outcome->redirect_uri}});
}

// Error records come in here as well, since start_google_login passes on the desktop result
// without looking at it.
void login_with_google(const py::object& platform, const py::dict& callback_result) {
    exchange_and_show(callback_result, [&] {
        py::object reply = global("api_client").attr("login_with_google_backend")(
            platform, callback_result, py::arg("language") = global("preferred_language"),
            py::arg("install_id") = global("INSTALL_ID"));
        // The exchange hands back a record it did not send as it is, and a response otherwise.
        return py::isinstance<py::dict>(reply) ? reply : reply.attr("json")();
    });
}

}  // namespace

py::str google_authorization_address(const py::str& client_id, const py::str& redirect_uri, const py::str& state,
                                     const py::str& code_challenge) {
    // A list of pairs keeps the order fixed. The values go in unescaped, for instance the scope
    // with its spaces, and form_encoded turns them into a query.
    py::list params;
    params.append(py::make_tuple("client_id", client_id));
    params.append(py::make_tuple("redirect_uri", redirect_uri));
    params.append(py::make_tuple("response_type", "code"));
    params.append(py::make_tuple("scope", "openid email profile"));
    params.append(py::make_tuple("state", state));
    params.append(py::make_tuple("code_challenge", code_challenge));
    // Has to agree with how make_pkce derives the challenge: S256 stands for the base64url form of
    // the verifier's SHA-256 hash.
    params.append(py::make_tuple("code_challenge_method", "S256"));
    // Makes Google offer the choice of account even when the browser is already signed in to one.
    params.append(py::make_tuple("prompt", "select_account"));
    return py::str(global("GOOGLE_AUTH_ENDPOINT")) + py::str("?") + form_encoded(params);
}

void define_desktop_google(py::module_& m) {
    m.def("_b64url", &b64url, py::arg("data"));
    m.def("make_pkce", &make_pkce);
    m.def("start_google_login_desktop", &start_google_login_desktop, py::arg("client_id"));
    m.def("login_with_google", &login_with_google, py::arg("platform"), py::arg("callback_result"));
}

}  // namespace quorv::quorvan::signin
