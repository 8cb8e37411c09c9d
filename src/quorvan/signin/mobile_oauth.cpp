// MobileOAuth: the browser sign-ins on Android and iOS and their redirects.
//
// A start remembers what the redirect must match (`pending`) and opens the browser; the
// redirect arrives later as a deep link and is turned into a sign-in result record here.
#include <string>

#include "core/oauth/pkce.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/signin/google_signin.hpp"
#include "quorvan/signin/redirect_values.hpp"
#include "quorvan/signin/signin.hpp"
#include "toolkit/class_builder.hpp"

namespace quorv::quorvan::signin {

namespace {

// Compared as a whole. The redirect is the reversed client id, one colon and this path, with no
// host, so urlsplit returns exactly this text as the path.
constexpr const char* kGooglePath = "/oauth2redirect";
// Compared as a prefix in handle_redirect_url, so "/appleauth/" and "/appleauth/done" are taken as
// well as "/appleauth".
constexpr const char* kApplePath = "/appleauth";

py::dict ok_record() { return record_of({{"ok", py::bool_(true)}}); }

// Names the provider beside the error, which error_record does not. The redirect handlers use it
// from the point where they have read the query.
py::dict provider_error(const char* provider, const py::object& error) {
    return record_of({{"provider", py::str(provider)}, {"error", error}});
}

// The lower-cased platform when the browser flows serve it, else none.
py::object mobile_platform(const py::str& platform) {
    py::str lowered = platform.attr("lower")();
    const std::string name = lowered;
    return name == "android" || name == "ios" ? py::object(lowered) : py::object(py::none());
}

void init(const py::object& self, const py::str& backend_base) {
    // Start addresses append "/account/apple/start/", so a base given with one or more closing
    // slashes still yields a single slash there.
    self.attr("backend_base") = backend_base.attr("rstrip")("/");
    // Holds one sign-in at most. A second start replaces the record, and a late redirect of the
    // first then fails on its provider or its state.
    self.attr("pending") = py::none();
    self.attr("_oauth_in_progress") = false;
}

// The PKCE verifier stays in `pending` and only its challenge goes into the browser address.
// handle_google_redirect later returns the verifier with the code, so the token exchange can show
// that it belongs to this start.
py::dict start_google_login_mobile(const py::object& self, const py::str& platform, const py::str& client_id) {
    py::object lowered = mobile_platform(platform);
    if (lowered.is_none()) return error_record(py::str("unsupported_platform"));
    const core::oauth::PkcePair pkce = core::oauth::make_pkce();
    const py::str state = random_token(core::oauth::kStateBytes);
    const py::str redirect_uri = reversed_client_id(client_id) + py::str(":") + py::str(kGooglePath);
    // Stored before the browser opens, because the redirect may arrive at any time after that and
    // is checked against this record alone.
    self.attr("pending") = record_of({{"provider", py::str("google")},
                                      {"platform", lowered},
                                      {"client_id", client_id},
                                      {"state", state},
                                      {"code_verifier", py::str(pkce.verifier)},
                                      {"redirect_uri", redirect_uri}});
    py::str address = google_authorization_address(client_id, redirect_uri, state, py::str(pkce.challenge));
    self.attr("_oauth_in_progress") = true;
    global("open_urls")(address);
    return ok_record();
}

// Unlike the Google start, this opens a page of the backend and makes no PKCE pair. The state
// travels as `mobile_state`, and the redirect has to bring the same value back as `state`.
py::dict start_apple_login_mobile(const py::object& self, const py::str& platform) {
    py::object lowered = mobile_platform(platform);
    if (lowered.is_none()) return error_record(py::str("unsupported_platform"));
    const py::str state = random_token(core::oauth::kStateBytes);
    self.attr("pending") = record_of({{"provider", py::str("apple")}, {"platform", lowered}, {"state", state}});
    py::list query;
    query.append(py::make_tuple("platform", lowered));
    query.append(py::make_tuple("mobile_state", state));
    self.attr("_oauth_in_progress") = true;
    py::str address = py::str(self.attr("backend_base")) + py::str("/account/apple/start/?") + form_encoded(query);
    global("open_urls")(address);
    return ok_record();
}

// None and an empty record are falsy, so `get` is not called on None; a record without a provider
// compares unequal.
bool pending_is(const py::object& pending, const char* provider) {
    return py::bool_(pending) && pending.attr("get")("provider").equal(py::str(provider));
}

// Checks run from the address to the values. A wrong address, or a missing code or state, leaves
// `pending` in place so that the proper redirect can still complete the sign-in. A provider error,
// a state mismatch and a success each clear it, so a repeat of the same redirect gets
// "no_pending_google_login".
py::dict handle_google_redirect(const py::object& self, const py::object& parsed) {
    py::object pending = self.attr("pending");
    if (!pending_is(pending, "google")) return error_record(py::str("no_pending_google_login"));
    // The expected scheme is derived from the client id remembered at the start, so a redirect
    // meant for another client id is turned away before its query is read.
    if (!py::object(parsed.attr("scheme")).equal(reversed_client_id(pending["client_id"])) ||
        !py::object(parsed.attr("path")).equal(py::str(kGooglePath))) {
        return error_record(py::str("unexpected_google_redirect"));
    }
    py::dict query = first_values(parsed.attr("query"));
    py::object code = query_value(query, "code");
    py::object state = query_value(query, "state");
    py::object error = query_value(query, "error");
    // Tested before code and state, since a refusal carries no code and would otherwise be
    // reported as "missing_code_or_state".
    if (!error.is_none()) {
        self.attr("pending") = py::none();
        return provider_error("google", error);
    }
    if (code.is_none() || state.is_none()) return provider_error("google", py::str("missing_code_or_state"));
    if (!same_secret(state, pending["state"])) {
        self.attr("pending") = py::none();
        return provider_error("google", py::str("state_mismatch"));
    }
    // Verifier and redirect address come from the start's record, not from the redirect: the token
    // exchange has to repeat the redirect address that the authorization request used.
    py::dict record = record_of({{"provider", py::str("google")},
                                 {"code", code},
                                 {"code_verifier", pending["code_verifier"]},
                                 {"redirect_uri", pending["redirect_uri"]}});
    self.attr("pending") = py::none();
    return record;
}

// The redirect brings a ticket in place of a code, and the record returned passes it on for the
// exchange. A missing ticket leaves `pending` as it was; the other outcomes clear it.
py::dict handle_apple_redirect(const py::object& self, const py::object& parsed) {
    py::dict query = first_values(parsed.attr("query"));
    py::object ticket = query_value(query, "apple_login_ticket");
    py::object state = query_value(query, "state");
    py::object error = query_value(query, "error");
    if (!error.is_none()) {
        self.attr("pending") = py::none();
        return provider_error("apple", error);
    }
    if (ticket.is_none()) return provider_error("apple", py::str("missing_apple_login_ticket"));
    py::object pending = self.attr("pending");
    // The provider test must come first, as `pending` may be None and has no `get` then. A
    // redirect without a state also ends here, because same_secret is false for None.
    if (!pending_is(pending, "apple") || !same_secret(state, pending.attr("get")("state"))) {
        self.attr("pending") = py::none();
        return provider_error("apple", py::str("state_mismatch"));
    }
    self.attr("pending") = py::none();
    return record_of({{"provider", py::str("apple")}, {"apple_login_ticket", ticket}, {"state", state}});
}

py::object handle_redirect_url(const py::object& self, const py::str& url) {
    py::object parsed = split_address(url);
    const std::string scheme = py::str(parsed.attr("scheme").attr("lower")());
    const std::string path = py::str(parsed.attr("path"));
    if (scheme == "quorvan" && path.rfind(kApplePath, 0) == 0) return self.attr("_handle_apple_redirect")(parsed);
    if (path == kGooglePath) return self.attr("_handle_google_redirect")(parsed);
    return error_record(py::str("unexpected_redirect"));
}

}  // namespace

// The two underscore methods must stay registered, since handle_redirect_url looks them up on
// `self` by name.
void declare_mobile_oauth(py::module_&) {
    toolkit::ClassBuilder builder("MobileOAuth", kModuleName, {toolkit::object_type()});
    builder.plain_init(&init, py::arg("self"), py::arg("backend_base"))
        .method("start_google_login_mobile", &start_google_login_mobile, py::arg("self"), py::arg("platform"),
                py::arg("client_id"))
        .method("start_apple_login_mobile", &start_apple_login_mobile, py::arg("self"), py::arg("platform"))
        .method("handle_redirect_url", &handle_redirect_url, py::arg("self"), py::arg("url"))
        .method("_handle_google_redirect", &handle_google_redirect, py::arg("self"), py::arg("parsed"))
        .method("_handle_apple_redirect", &handle_apple_redirect, py::arg("self"), py::arg("parsed"));
    bind_class(builder.build());
}

}  // namespace quorv::quorvan::signin
