// Links that end a browser sign-in on Android and iOS: from whatever road they arrive, each
// is turned into text, a repeat of the last one is dropped, the router makes it a sign-in
// result record, and the record is posted to the Google or Apple exchange. Also the Google
// sign-in entry of the sign-in dialog.
#include <string>

#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/signin/kivy_callbacks.hpp"
#include "quorvan/signin/sign_in_outcome.hpp"
#include "quorvan/signin/redirect_values.hpp"
#include "quorvan/signin/signin.hpp"
#include "quorvan/signin/signin_texts.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/python_errors.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::signin {

namespace {

// Carries a link from the operating system to the server exchange that completes a sign-in. On iOS
// it comes from the window's drop event or from a value stored in the user defaults, and both lead
// to on_deep_link_url. That function remembers the link in the module global _last_deeplink, has
// the router turn it into a record and posts the exchange by name. The exchange runs later from
// the scheduler and posts itself again until a table screen exists.
constexpr double kExchangeDelay = 0.1;
constexpr const char* kPendingLinkKey = "kivy_pending_deeplink_url";

bool is_bytes(const py::handle& value) {
    return PyBytes_Check(value.ptr()) || PyByteArray_Check(value.ptr());
}

// Bytes that are not valid UTF-8 become replacement characters, so a damaged link gives odd text
// and not an exception.
py::str decoded(const py::handle& bytes) { return bytes.attr("decode")("utf-8", "replace"); }

// The text form of a value; a printed bytes value (b'...') gives the text between the
// quotes with its escapes resolved, or unresolved when they cannot be.
py::str text_form(const py::handle& value) {
    py::str text = py::str(value);
    const std::string raw = text;
    if (raw.rfind("b'", 0) != 0 || raw.size() < 2 || raw.back() != '\'') return text;
    // Drops the leading b and quote and the closing quote: b'abc' becomes abc.
    py::str inner = text[py::slice(2, -1, 1)];
    try {
        // Turns printed escapes back into characters, so a\x3db becomes a=b.
        return inner.attr("encode")("utf-8").attr("decode")("unicode_escape");
    } catch (py::error_already_set& error) {
        if (!toolkit::is_ordinary_error(error)) throw;
        return inner;
    }
}

py::object deeplink_to_pystr(const py::object& value) {
    // None and empty values give None, so callers need only one truth test.
    if (!py::bool_(value)) return py::none();
    if (is_bytes(value)) return decoded(value);
    // Native string objects are read through their UTF8String method. If that call fails with an
    // ordinary error, control falls through to the printed form below.
    if (py::hasattr(value, "UTF8String")) {
        try {
            py::object native = value.attr("UTF8String")();
            if (is_bytes(native)) return decoded(native);
            return py::isinstance<py::str>(native) ? native : py::str(native);
        } catch (py::error_already_set& error) {
            if (!toolkit::is_ordinary_error(error)) throw;
        }
    }
    return text_form(value);
}

// The posted exchange. A link can arrive before the first screen exists (Android delivers
// the launch intent while the module loads): the exchange then waits for a table screen.
void run_exchange(const py::str& exchange, const py::object& platform, const py::object& record, const py::args&) {
    // False only when the guarded body failed. The early return that waits for the screen also
    // counts as done, so waiting shows no failure message.
    const bool done = run_guarded("The sign-in exchange", [&] {
        if (!table_screen_ready()) {
            // Posts the same call with the same arguments again, which checks for the screen every
            // 0.1 seconds without blocking the UI thread.
            toolkit::schedule_once(toolkit::bind_partial(py::cpp_function(&run_exchange, py::name("run_sign_in_exchange")),
                                                         exchange, platform, record),
                                   kExchangeDelay);
            return;
        }
        // The exchange travels as a name and is looked up in the module at the moment it runs.
        global(std::string(exchange).c_str())(platform, record);
    });
    // The failure text needs a screen to appear on, so without one it is left out.
    if (!done && table_screen_ready()) show_text(localized(kLoginFailed));
}

void post_exchange(const char* exchange, const py::object& platform, const py::object& record) {
    toolkit::schedule_once(toolkit::bind_partial(py::cpp_function(&run_exchange, py::name("run_sign_in_exchange")),
                                                 py::str(exchange), platform, record),
                           kExchangeDelay);
}

void on_deep_link_url(const py::object& platform, const py::object& incoming_url) {
    run_guarded("Handling a sign-in link", [&] {
        py::object link = deeplink_to_pystr(incoming_url);
        if (!py::bool_(link)) return;
        // Only the latest link is remembered: A, A handles one, while A, B, A handles all three.
        // The link is stored before the router runs, so a second arrival during the handling is
        // already seen as a repeat.
        if (link.equal(global("_last_deeplink"))) return;
        set_global("_last_deeplink", link);
        py::object record = global("mobile_oauth").attr("handle_redirect_url")(link);
        // The router gives nothing for a link that is no sign-in result, and the link is then
        // dropped without a message. A record with another provider, or none, ends the same way
        // below.
        if (!py::bool_(record)) return;
        py::object provider = record.attr("get")("provider");
        if (provider.equal(py::str("google"))) {
            post_exchange("login_with_google", platform, record);
        } else if (provider.equal(py::str("apple"))) {
            post_exchange("login_with_apple", platform, record);
        }
    });
}

void ios_consume_pending_deeplink(const py::object& platform) {
    if (!platform.equal(py::str("ios"))) return;
    py::object root = py::none();
    py::object app = screen_attr("game_app");
    // The root serves only to decide whether a message can be shown.
    if (!app.is_none()) root = app.attr("root");
    py::object defaults = global("NSUserDefaults").attr("standardUserDefaults")();
    py::object link = deeplink_to_pystr(defaults.attr("stringForKey_")(kPendingLinkKey));
    // A missing link, or one without the Google redirect prefix, is taken as a sign-in the player
    // gave up.
    if (!py::bool_(link) || !link.attr("startswith")(google_redirect_prefix()).cast<bool>()) {
        if (!root.is_none()) show_message(localized(kSignInCanceled));
        return;
    }
    // Removed before it is handled, so that a later call does not pick up the same link again.
    defaults.attr("removeObjectForKey_")(kPendingLinkKey);
    defaults.attr("synchronize")();
    on_deep_link_url(py::str("ios"), link);
}

void ios_message(const py::object&, const py::object& url) {
    run_guarded("Handling an iOS link", [&] {
        py::object link = deeplink_to_pystr(url);
        // Already text here; on_deep_link_url converts it once more, which leaves ordinary text
        // unchanged.
        if (py::bool_(link)) on_deep_link_url(py::str("ios"), link);
    });
}

void ios_bind_deeplink_listener() {
    // Kivy passes a URL opened on iOS to the window as a dropped file, which is why this event is
    // used.
    global("Window").attr("bind")(py::arg("on_dropfile") = py::cpp_function(&ios_message, py::name("ios_message"),
                                                                            py::arg("window"), py::arg("url")));
}

py::object start_google_login(const py::str& platform, const py::str& client_id) {
    // On the desktop the flow and the exchange run one after the other within this call. On mobile
    // this only starts the browser part, and the result returns later as a link.
    if (std::string(platform) == "desktop") {
        py::object result = global("start_google_login_desktop")(client_id);
        global("login_with_google")(platform, result);
        return py::none();
    }
    return global("mobile_oauth").attr("start_google_login_mobile")(py::arg("platform") = platform,
                                                                     py::arg("client_id") = client_id);
}

}  // namespace

void define_deep_links(py::module_& m) {
    m.def("deeplink_to_pystr", &deeplink_to_pystr, py::arg("x"));
    m.def("ios_consume_pending_deeplink", &ios_consume_pending_deeplink, py::arg("platform"));
    // Has to exist before the first link arrives, because on_deep_link_url reads it before it ever
    // writes it.
    m.attr("_last_deeplink") = py::none();
    m.def("on_deep_link_url", &on_deep_link_url, py::arg("platform"), py::arg("incoming_url"));
    m.def("ios_bind_deeplink_listener", &ios_bind_deeplink_listener);
}

void define_google_entry(py::module_& m) {
    m.def("start_google_login", &start_google_login, py::arg("platform"), py::arg("client_id"));
}

}  // namespace quorv::quorvan::signin
