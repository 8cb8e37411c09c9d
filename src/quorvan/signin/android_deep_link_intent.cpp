// AndroidDeepLinkIntent: receives the links of the app's URL scheme `quorvan` on Android.
//
// The launch intent and every new intent of the running activity are read, filtered
// against the allowed schemes and hosts, and each accepted address is handed to `on_url` on
// the UI thread. Debug lines show an address without its query and fragment.
#include "quorvan/module_state.hpp"
#include "quorvan/signin/kivy_callbacks.hpp"
#include "quorvan/signin/redirect_values.hpp"
#include "quorvan/signin/signin.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/class_builder.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::signin {

namespace {

// Takes links out of Android intents and passes the accepted ones to a callback. bind registers a
// listener for new intents and then reads the launch intent, and both ways meet in take_intent,
// which extracts the address, checks it against the allowed sets and schedules its delivery. The
// steps call each other through the Python attributes of the instance, so replacing one of those
// methods in Python changes the path. The _bound flag keeps a second bind from registering another
// listener.
template <typename... Args>
void debug_line(const py::object& self, const char* format, Args&&... args) {
    // The arguments are built by the caller before the flag is tested, so switching debug off
    // drops the log line but not the work of preparing it.
    if (py::bool_(self.attr("debug"))) toolkit::log_debug(format, std::forward<Args>(args)...);
}

// None and empty collections both become an empty set, which the allowlist reads as no
// restriction.
py::set set_of(const py::object& entries) { return py::bool_(entries) ? py::set(entries) : py::set(); }

void init(const py::object& self, const py::object& on_url, const py::object& allowed_schemes,
          const py::object& allowed_hosts, const py::object& debug) {
    self.attr("on_url") = on_url;
    self.attr("allowed_schemes") = set_of(allowed_schemes);
    self.attr("allowed_hosts") = set_of(allowed_hosts);
    self.attr("debug") = debug;
    self.attr("_bound") = false;
    self.attr("_activity") = py::none();
}

bool passes_allowlist(const py::object& self, const py::str& url) {
    try {
        py::object parts = split_address(url);
        py::set schemes = self.attr("allowed_schemes");
        py::set hosts = self.attr("allowed_hosts");
        // An empty set skips its test; when both sets have entries, both tests must pass. The
        // scheme is lowered before the lookup, so allowed schemes have to be given in lower case.
        // The host part is compared exactly as it stands in the address.
        if (py::len(schemes) > 0 && !schemes.contains(parts.attr("scheme").attr("lower")())) return false;
        return py::len(hosts) == 0 || hosts.contains(parts.attr("netloc"));
    } catch (py::error_already_set& error) {
        // An address that cannot be split is refused like one that is not allowed; errors that are
        // not ordinary ones travel on.
        if (!toolkit::is_ordinary_error(error)) throw;
        return false;
    }
}

py::object extract_url_from_intent(const py::object& self, const py::object& intent) {
    if (intent.is_none()) return py::none();
    try {
        py::object data = intent.attr("getData")();
        // An intent need not carry an address: a plain start from the launcher has none, and that
        // is no error.
        if (!py::bool_(data)) return py::none();
        py::object text = data.attr("toString")();
        if (!py::bool_(text)) return py::none();
        py::str url(text);
        // With both sets empty the check is skipped and each address found is accepted.
        const bool filtered = py::len(self.attr("allowed_schemes")) > 0 || py::len(self.attr("allowed_hosts")) > 0;
        if (filtered && !self.attr("_passes_allowlist")(url).cast<bool>()) {
            debug_line(self, "[AndroidDeepLinkIntent] URL rejected by allowlist: %s", loggable_address(url));
            return py::none();
        }
        return url;
    } catch (py::error_already_set& error) {
        if (!toolkit::is_ordinary_error(error)) throw;
        debug_line(self, "[AndroidDeepLinkIntent] Failed to extract URL: %s", error.value());
        return py::none();
    }
}

// The trailing arguments take whatever the scheduler adds to the call, so the callback itself
// receives only the address.
void deliver(const py::object& self, const py::str& url, const py::args&) {
    run_guarded("Delivering an Android link", [&] { self.attr("on_url")(url); });
}

void dispatch(const py::object& self, const py::str& url) {
    debug_line(self, "[AndroidDeepLinkIntent] Dispatch URL: %s", loggable_address(url));
    // Scheduling lets the intent listener return before on_url runs. The partial holds the
    // instance and the address until then.
    toolkit::schedule_once(toolkit::bind_partial(py::cpp_function(&deliver, py::name("deliver_android_link")), self, url),
                           0.0);
}

void take_intent(const py::object& self, const py::object& intent) {
    py::object url = self.attr("_extract_url_from_intent")(intent);
    if (py::bool_(url)) self.attr("_dispatch")(url);
}

void bind(const py::object& self) {
    // Must come before the import below, because the android package exists only on that platform.
    if (!global("PLAT_FORM").equal(py::str("android"))) {
        debug_line(self, "[AndroidDeepLinkIntent] Not android; bind() no-op.");
        return;
    }
    if (py::bool_(self.attr("_bound"))) {
        debug_line(self, "[AndroidDeepLinkIntent] Already bound; skipping.");
        return;
    }
    py::module_ activity_module = py::module_::import("android.activity");
    self.attr("_activity") = global("PythonActivity").attr("mActivity");
    // The partial refers to the instance, so a registered listener keeps it alive.
    activity_module.attr("bind")(
        py::arg("on_new_intent") = toolkit::bind_partial(py::cpp_function(&take_intent, py::name("on_new_intent")), self));
    // Set only once the registration has gone through, so a failed import or registration leaves
    // the object unbound and bind can be called again.
    self.attr("_bound") = true;
    // A link that started the app sits in the launch intent and does not arrive as a new intent,
    // so it is read here by hand.
    take_intent(self, self.attr("_activity").attr("getIntent")());
    debug_line(self, "[AndroidDeepLinkIntent] Bound successfully.");
}

}  // namespace

void declare_android_deep_link_intent(py::module_&) {
    toolkit::ClassBuilder builder("AndroidDeepLinkIntent", kModuleName, {toolkit::object_type()});
    // The underscored names are published because the code above calls them through the instance.
    // Without scheme and host arguments both sets are empty and nothing is filtered.
    builder
        .plain_init(&init, py::arg("self"), py::arg("on_url"), py::arg("allowed_schemes") = py::none(),
                    py::arg("allowed_hosts") = py::none(), py::arg("debug") = false)
        .method("bind", &bind, py::arg("self"))
        .method("_dispatch", &dispatch, py::arg("self"), py::arg("url"))
        .method("_extract_url_from_intent", &extract_url_from_intent, py::arg("self"), py::arg("intent"))
        .method("_passes_allowlist", &passes_allowlist, py::arg("self"), py::arg("url"));
    bind_class(builder.build());
}

}  // namespace quorv::quorvan::signin
