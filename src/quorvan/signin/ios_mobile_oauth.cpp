// IOSMobileOAuth: the native Apple sign-in on iOS. The native side calls back the class,
// which forwards to the instance whose sign-in is in progress.
#include "quorvan/module_state.hpp"
#include "quorvan/signin/redirect_values.hpp"
#include "quorvan/signin/signin.hpp"
#include "quorvan/signin/signin_texts.hpp"
#include "toolkit/class_builder.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/python_errors.hpp"
#include "toolkit/records.hpp"

namespace quorv::quorvan::signin {

namespace {

// Runs Apple's native sign-in and reports its end to a Python callback. start_apple_login_ios
// stores the callback and puts the instance in the class attribute _active_instance; the native
// side then calls a class method, which forwards to that instance. handle_success checks the
// credential and, when an API client is set, exchanges it with the server. All ends, including a
// failed start, go through _finish, which clears both places before it hands the result to the
// callback.
constexpr const char* kFramework = "/System/Library/Frameworks/AuthenticationServices.framework";
constexpr const char* kBridgeClass = "QuorvanAppleSignInIOS";

// The class is created at run time and has no C++ type, so it is looked up in the module whenever
// its shared attribute is needed.
py::object oauth_class() { return global("IOSMobileOAuth"); }

void init(const py::object& self, const py::object& api_client, const py::object& language,
          const py::object& install_id) {
    self.attr("api_client") = api_client;
    self.attr("language") = language;
    self.attr("install_id") = install_id;
    self.attr("callback") = py::none();
    // Starts as false and turns true only after the framework and the bridge class have both
    // loaded. Where they cannot be loaded the object still exists, and a start on it reports the
    // missing bridge.
    self.attr("is_ios") = false;
    self.attr("AppleSignIn") = py::none();
    try {
        // The framework comes first, so that its classes are known when the bridge class is looked
        // up.
        import_name("pyobjus.dylib_manager", "load_framework")(kFramework);
        self.attr("AppleSignIn") = global("autoclass")(kBridgeClass);
        self.attr("is_ios") = true;
    } catch (py::error_already_set& error) {
        if (!toolkit::is_ordinary_error(error)) throw;
        toolkit::log_warning("[IOSMobileOAuth] Apple Sign-In bridge unavailable: %s", error.value());
    }
}

// Ends the pending sign-in: the class is idle again before the callback runs, once, on a
// timer thread of its own.
void finish(const py::object& self, const py::object& success, const py::object& data) {
    py::object callback = self.attr("callback");
    self.attr("callback") = py::none();
    oauth_class().attr("_active_instance") = py::none();
    // A second end for the same sign-in finds the callback already cleared and stops here, as does
    // a sign-in started without one.
    if (callback.is_none()) return;
    // With a delay of zero the timer serves only to move the callback off the caller's stack, so a
    // slow callback does not hold up the native side. The callback must therefore expect to run
    // outside the UI thread.
    import_name("threading", "Timer")(0, callback, py::arg("args") = py::make_tuple(success, data)).attr("start")();
}

void start_apple_login_ios(const py::object& self, const py::object& callback) {
    self.attr("callback") = callback;
    // Registered before the native call, so that even an immediate reply finds its instance.
    oauth_class().attr("_active_instance") = self;
    if (!py::bool_(self.attr("is_ios")) || self.attr("AppleSignIn").is_none()) {
        // The missing bridge is reported through the callback and not as an exception, so the
        // caller handles each failure in one place.
        self.attr("_finish")(false, error_record(py::str(kAppleBridgeMissing)));
        return;
    }
    try {
        self.attr("AppleSignIn").attr("signInWithApple")();
    } catch (py::error_already_set& error) {
        if (!toolkit::is_ordinary_error(error)) throw;
        toolkit::log_error_with_trace(error, "[IOSMobileOAuth] Failed to start Apple login on iOS.");
        self.attr("_finish")(false, error_record(py::str(error.value())));
    }
}

py::dict missing_token(const py::object& credential) {
    // The credential goes along unchanged under raw, so the receiver can see what arrived instead
    // of a token.
    return record_of({{"error", py::str("Missing Apple identity token.")}, {"raw", credential}});
}

void handle_success(const py::object& self, const py::object& json_string) {
    py::object credential;
    try {
        // None or an empty string is read as an empty object. It then ends as a missing token and
        // not as a JSON error.
        credential = import_name("json", "loads")(py::bool_(json_string) ? json_string : py::str("{}"));
    } catch (py::error_already_set& error) {
        if (!toolkit::is_ordinary_error(error)) throw;
        self.attr("_finish")(false, error_record(py::str("Invalid Apple login result: ") + py::str(error.value())));
        return;
    }
    // A JSON value that is not an object carries no token.
    py::dict record = toolkit::as_record(credential);
    py::object token = toolkit::record_field(record, "identity_token", py::none());
    // identity_token has precedence; id_token is tried only when the first is absent or empty.
    if (!py::bool_(token)) token = toolkit::record_field(record, "id_token", py::none());
    if (!py::bool_(token)) {
        self.attr("_finish")(false, missing_token(credential));
        return;
    }
    py::object api_client = self.attr("api_client");
    // Without an API client the credential record itself is the successful result, and the
    // exchange is left to the callback. With one, the callback gets the server's answer instead.
    if (api_client.is_none()) {
        self.attr("_finish")(true, record);
        return;
    }
    py::object answer;
    try {
        answer = api_client.attr("login_with_apple_backend")(
            py::arg("platform") = "ios", py::arg("callback_result") = record, py::arg("language") = self.attr("language"),
            py::arg("install_id") = self.attr("install_id"));
        // A dict is used as it is, while a response object is replaced by its decoded JSON body.
        if (!py::isinstance<py::dict>(answer) && py::hasattr(answer, "json")) answer = answer.attr("json")();
    } catch (py::error_already_set& error) {
        if (!toolkit::is_ordinary_error(error)) throw;
        toolkit::log_error_with_trace(error, "[IOSMobileOAuth] Backend Apple login failed.");
        self.attr("_finish")(false, error_record(py::str(error.value())));
        return;
    }
    py::dict fields = toolkit::as_record(answer);
    // One filled field of the three is enough: an answer with an empty access_token but a true
    // success counts as signed in. An answer that is not a record has none of them and so counts
    // as failed.
    const bool ok = py::bool_(toolkit::record_field(fields, "access_token", py::none())) ||
                    py::bool_(toolkit::record_field(fields, "refresh_token", py::none())) ||
                    py::bool_(toolkit::record_field(fields, "success", py::none()));
    // The callback gets the whole answer and not only the fields tested above, so error details
    // from the server reach it too.
    self.attr("_finish")(ok, answer);
}

void handle_error(const py::object& self, const py::object&) {
    // Whatever the native side reports, the callback gets the one localized text.
    self.attr("_finish")(false, error_record(localized(kAppleCanceled)));
}

void on_apple_signin_success(const py::object& cls, const py::object& json_string) {
    // The native side knows only the class, so this attribute is its way to the instance. It is
    // None once _finish has run, and a late or repeated event is then logged and dropped.
    py::object instance = cls.attr("_active_instance");
    if (instance.is_none()) {
        toolkit::log_warning("[IOSMobileOAuth] Apple success received with no active instance");
        return;
    }
    instance.attr("handle_success")(json_string);
}

void on_apple_signin_error(const py::object& cls, const py::object& message) {
    py::object instance = cls.attr("_active_instance");
    if (instance.is_none()) {
        toolkit::log_warning("[IOSMobileOAuth] Apple error received with no active instance: %s", message);
        return;
    }
    instance.attr("handle_error")(message);
}

}  // namespace

void declare_ios_mobile_oauth(py::module_&) {
    toolkit::ClassBuilder builder("IOSMobileOAuth", kModuleName, {toolkit::object_type()});
    // The attribute belongs to the class and not to an instance, so all instances share one slot
    // for the sign-in in progress.
    builder.attribute("_active_instance", py::none())
        .plain_init(&init, py::arg("self"), py::arg("api_client") = py::none(), py::arg("language") = "en",
                    py::arg("install_id") = py::none())
        .method("start_apple_login_ios", &start_apple_login_ios, py::arg("self"), py::arg("callback") = py::none())
        .classmethod("on_apple_signin_success", &on_apple_signin_success, py::arg("cls"), py::arg("json_string"))
        .classmethod("on_apple_signin_error", &on_apple_signin_error, py::arg("cls"), py::arg("message"))
        .method("handle_success", &handle_success, py::arg("self"), py::arg("json_string"))
        .method("handle_error", &handle_error, py::arg("self"), py::arg("message"))
        .method("_finish", &finish, py::arg("self"), py::arg("success"), py::arg("data"));
    // The class has to be bound in the module before an instance starts a sign-in, because
    // oauth_class finds it there by name.
    bind_class(builder.build());
}

}  // namespace quorv::quorvan::signin
