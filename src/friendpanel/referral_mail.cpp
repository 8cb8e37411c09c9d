// The referral mail: handing a prepared mail to the platform's mail client, and the
// relaxed percent-encoder of its subject and body.
//
// The recipient is percent-encoded wherever it enters a "mailto:" address, so a typed
// "?", "&", "," or "#" can add no header field or recipient; on the desktop "#" is also
// encoded in the subject and body. The desktop mail client is started by argument vector
// through xdg-open, never through a shell.
#include <optional>
#include <string>

#include "core/launch/detached_start.hpp"
#include "core/launch/program_search.hpp"
#include "core/mailto/mail_address.hpp"
#include "core/mailto/percent_encoding.hpp"
#include "friendpanel/friendpanel.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/threads.hpp"

namespace quorv::friendpanel {

namespace {

namespace mailto = quorv::core::mailto;
namespace launch = quorv::core::launch;
namespace tk = quorv::toolkit;

// Goes through Python's str(), so a value that is not text is accepted too. The result is UTF-8,
// and the cast throws for text that has no UTF-8 form, such as a lone surrogate.
std::string text(const py::handle& value) { return py::str(value).cast<std::string>(); }

// Text is first turned into bytes, and the bytes are then encoded one by one, except those in the
// kept set. Bytes can also be given directly. The result is text in either case.
py::object quote_relaxed(py::object string, py::object safe, py::object encoding, py::object errors) {
    if (!PyUnicode_Check(safe.ptr())) throw py::type_error("quote_relaxed() safe must be text");
    std::string bytes;
    if (PyUnicode_Check(string.ptr())) {
        // Returns before the codec is used, so an unknown encoding name goes unnoticed for empty
        // text.
        if (py::len(string) == 0) return string;
        // The codec decides the result: "é" is the two bytes C3 A9 in UTF-8 but the single byte E9
        // in Latin-1. With the default "strict", a character the codec lacks raises instead of
        // being replaced.
        py::object encoded = string.attr("encode")(encoding.is_none() ? py::str("utf-8") : py::str(encoding),
                                                   errors.is_none() ? py::str("strict") : py::str(errors));
        bytes = encoded.cast<std::string>();
    } else if (PyBytes_Check(string.ptr()) || PyByteArray_Check(string.ptr())) {
        // Bytes are already encoded, so a codec could have no effect; refusing it shows the caller
        // the mistake.
        if (!encoding.is_none() || !errors.is_none()) {
            throw py::type_error("quote_relaxed() doesn't support 'encoding' or 'errors' for bytes");
        }
        bytes = py::bytes(string).cast<std::string>();
    } else {
        throw py::type_error("quote_relaxed() argument must be str or bytes");
    }
    // `safe` can only add characters to the relaxed set. An empty `safe` still keeps that set
    // unencoded.
    const std::string kept = text(safe) + std::string(mailto::kRelaxedSet);
    return py::str(mailto::percent_encode(bytes, kept));
}

// Desktop and iOS share this function, and `reader` tells the encoder which program will parse the
// address. Android does not use it, because there the subject and body travel outside the address.
std::string address_for(const py::handle& to_email, const py::handle& subject, const py::handle& body,
                        mailto::Reader reader) {
    return mailto::mailto_address(text(to_email), text(subject), text(body), reader);
}

bool open_mail_client(py::object to_email, py::object subject, py::object body) {
    // Built while the interpreter lock is still held, because it reads Python objects. An error in
    // this conversion reaches the caller instead of becoming false.
    const std::string address = address_for(to_email, subject, body, mailto::Reader::Desktop);
    // Searching the path and starting a process can take a while, so other Python threads may run
    // meanwhile. The lambda must touch no Python object; it captures only the finished C++ string.
    return tk::without_gil([&address] {
        try {
            const std::optional<std::string> opener = launch::find_program("xdg-open", launch::process_search_path());
            // False when no opener was found. The result of start_gui_program is negated, so a
            // value that tests true counts as a failure.
            return opener && !launch::start_gui_program(*opener, {address});
        } catch (const std::exception&) {
            return false;
        }
    });
}

py::object logger() { return module_name("logger"); }

// Runs on the Android UI thread: a send-to intent for the address, or a send intent of
// the mail type when no app takes that, shown through a chooser.
void android_send(py::object to_email, py::object subject, py::object body, py::object autoclass, py::object cast) {
    py::object intent_class = autoclass("android.content.Intent");
    py::object uri = autoclass("android.net.Uri");
    py::object python_activity = autoclass("org.kivy.android.PythonActivity");
    py::object java_string = autoclass("java.lang.String");
    // mActivity is cast to the base Activity class, so that the methods called below are found on
    // it.
    py::object activity = cast("android.app.Activity", python_activity.attr("mActivity"));
    py::object package_manager = activity.attr("getPackageManager")();

    py::object intent = intent_class(intent_class.attr("ACTION_SENDTO"));
    // Only the recipient enters the address and needs percent-encoding. The subject and text are
    // passed as extras, which the mail app takes literally.
    intent.attr("setData")(uri.attr("parse")("mailto:" + mailto::encode_recipient(text(to_email))));
    intent.attr("putExtra")(intent_class.attr("EXTRA_SUBJECT"), java_string(py::str(subject)));
    intent.attr("putExtra")(intent_class.attr("EXTRA_TEXT"), java_string(py::str(body)));
    // A null answer means that no app accepts the first intent. The replacement starts empty, so
    // every field has to be set again.
    if (intent.attr("resolveActivity")(package_manager).is_none()) {
        intent = intent_class(intent_class.attr("ACTION_SEND"));
        intent.attr("setType")("message/rfc822");
        py::list recipients;
        recipients.append(java_string(py::str(to_email)));
        // The send intent has no address of its own, so the recipient goes in an extra, unencoded.
        // EXTRA_EMAIL holds several addresses, hence a list even for one.
        intent.attr("putExtra")(intent_class.attr("EXTRA_EMAIL"), recipients);
        intent.attr("putExtra")(intent_class.attr("EXTRA_SUBJECT"), java_string(py::str(subject)));
        intent.attr("putExtra")(intent_class.attr("EXTRA_TEXT"), java_string(py::str(body)));
    }
    // Tests whichever intent is left, the first or its replacement. Without an app the mail ends
    // here with a log line.
    if (intent.attr("resolveActivity")(package_manager).is_none()) {
        logger().attr("info")("No email app found on Android device");
        return;
    }
    py::object chooser = intent_class.attr("createChooser")(intent, java_string("Send email with"));
    activity.attr("startActivity")(chooser);
}

bool send_on_android(const py::object& to_email, const py::object& subject, const py::object& body) {
    logger().attr("info")("Detected Android platform for sending email");
    try {
        // These modules exist only on Android, so they are imported when needed. A failed import
        // is a Python error and ends in the handler below as false.
        py::module_ jnius = py::module_::import("jnius");
        py::object run_on_ui_thread = py::module_::import("android.runnable").attr("run_on_ui_thread");
        py::object task = tk::bind_partial(py::cpp_function(&android_send, py::name("android_send")), to_email, subject,
                                           body, jnius.attr("autoclass"), jnius.attr("cast"));
        // The first call wraps the task and the second hands it to the UI thread. True therefore
        // means that the task was handed over; what android_send finds there is not part of this
        // result.
        run_on_ui_thread(task)();
        return true;
    } catch (py::error_already_set& e) {
        // KeyboardInterrupt and SystemExit do not derive from Exception and pass through; ordinary
        // errors are logged and become false.
        if (!e.matches(PyExc_Exception)) throw;
        logger().attr("info")("Android send failed: %s", e.value(), py::arg("exc_info") = e.value());
        return false;
    }
}

bool send_on_ios(const py::object& to_email, const py::object& subject, const py::object& body) {
    logger().attr("info")("Detected iOS platform for sending email");
    try {
        py::object autoclass = py::module_::import("pyobjus").attr("autoclass");
        py::object ns_string = py::module_::import("pyobjus.objc_py_types").attr("NSString");
        py::object ns_url = autoclass("NSURL");
        py::object application = autoclass("UIApplication");
        py::object ns_dictionary = autoclass("NSDictionary");
        const std::string address = address_for(to_email, subject, body, mailto::Reader::Ios);
        py::object url = ns_url.attr("URLWithString_")(ns_string(address));
        // URLWithString gives nil, seen here as None, for text it cannot parse as a URL.
        if (url.is_none()) {
            logger().attr("warning")("The mail address could not be made a URL on iOS");
            return false;
        }
        // The underscores stand for the colons of the Objective-C selector. No completion handler
        // is given, so true means that the request was made, not that a mail app opened.
        application.attr("sharedApplication")().attr("openURL_options_completionHandler_")(
            url, ns_dictionary.attr("dictionary")(), py::none());
        return true;
    } catch (py::error_already_set& e) {
        if (!e.matches(PyExc_Exception)) throw;
        // Gives the caught error back to the interpreter, because PyErr_Print prints and clears
        // the interpreter's current error.
        e.restore();
        PyErr_Print();
        return false;
    }
}

// Chooses by the module's PLAT_FORM, read at each call; every value other than "android" and "ios"
// takes the desktop way.
py::object send_email(py::object to_email, py::object subject, py::object body) {
    logger().attr("info")("send_email() to %s ", to_email);
    const py::object platform = module_name("PLAT_FORM");
    if (platform.equal(py::str("android"))) return py::bool_(send_on_android(to_email, subject, body));
    if (platform.equal(py::str("ios"))) return py::bool_(send_on_ios(to_email, subject, body));
    logger().attr("info")("Detected Desktop platform for sending email");
    // Called through the module instead of directly, so a function put in its place there is the
    // one that runs.
    return module_name("open_mail_client")(to_email, subject, body);
}

}  // namespace

void declare_referral_mail(py::module_& m) {
    m.def("quote_relaxed", &quote_relaxed, py::arg("string"), py::arg("safe") = "/", py::arg("encoding") = py::none(),
          py::arg("errors") = py::none(),
          "Percent-encodes text for a mail address, keeping blanks, line breaks and common punctuation.");
    m.def("open_mail_client", &open_mail_client, py::arg("to_email"), py::arg("subject"), py::arg("body"),
          "Opens a prepared mail in the desktop's mail client; true when it could be started.");
    m.def("send_email", &send_email, py::arg("to_email"), py::arg("subject"), py::arg("body"),
          "Hands a prepared mail to the platform's mail client; true when it was handed over.");
}

}  // namespace quorv::friendpanel
