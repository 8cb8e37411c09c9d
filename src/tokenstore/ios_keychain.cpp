/*
 * Turns keychain status codes into Python results. Each operation makes its platform call with the
 * GIL released, takes the GIL back, and then maps the status to a value or passes it to
 * handle_error, which logs and may raise. The exception class lives in a module-wide store, so
 * define_keychain_error must run before a failure can be raised.
 */
#include "tokenstore/ios_keychain.hpp"

#include <pybind11/gil_safe_call_once.h>

#include <vector>

#include "toolkit/class_builder.hpp"
#include "toolkit/released_gil.hpp"

namespace quorv::tokenstore {

namespace {

// The KeychainError class, made once when the module loads.
PYBIND11_CONSTINIT py::gil_safe_call_once_and_store<py::object> keychain_error_type;

}  // namespace

// Codes outside the three named ones keep their number, so -50 becomes "OSStatus(-50)".
std::string status_name(int status) {
    switch (status) {
        case errSecSuccess: return "errSecSuccess";
        case errSecDuplicateItem: return "errSecDuplicateItem";
        case errSecItemNotFound: return "errSecItemNotFound";
        default: return "OSStatus(" + std::to_string(status) + ")";
    }
}

void define_keychain_error(py::module_ scope) {
    const py::object exception = py::reinterpret_borrow<py::object>(PyExc_Exception);
    py::dict namespace_;
    namespace_["__module__"] = scope.attr("__name__");
    namespace_["__doc__"] = "A keychain call failed; `operation` names it and `status` is the platform's OSStatus.";
    // The lambda owns a reference to Exception and calls its __init__ with the finished message,
    // so str(error) reads like "get(a) failed with OSStatus(-50)".
    const py::cpp_function init(
        [exception](py::object self, py::object operation, py::object status) {
            exception.attr("__init__")(self, py::str(operation) + py::str(" failed with ") +
                                                 py::str(status_name(status.cast<int>())));
            self.attr("operation") = operation;
            self.attr("status") = status;
        },
        py::name("_keychain_error_init"), py::arg("self"), py::arg("operation"), py::arg("status"));
    namespace_["__init__"] = toolkit::instance_method(init);
    py::object type = py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(&PyType_Type));
    py::object keychain_error = type("KeychainError", py::make_tuple(exception), namespace_);
    scope.attr("KeychainError") = keychain_error;
    // Only the first call stores its class; handle_error keeps raising that one even if another
    // scope is given its own later.
    keychain_error_type.call_once_and_store_result([&] { return keychain_error; });
}

// ops_ is declared last in the class and so initialised last; the default class is therefore read
// from ops before the pointer is moved away.
IOSKeychain::IOSKeychain(std::shared_ptr<KeychainOps> ops, std::string service_name, std::uintptr_t accessible_class,
                         bool raise, py::object log_target)
    : service(std::move(service_name)),
      accessible(accessible_class != 0 ? accessible_class : ops->default_accessible()),
      raise_on_error(raise),
      logger(std::move(log_target)),
      ops_(std::move(ops)) {}

// Any status other than success counts as absent, and nothing is logged or raised.
bool IOSKeychain::exists(const std::string& account) {
    toolkit::ReleasedGil unlocked;
    return ops_->item_exists(service, account) == errSecSuccess;
}

py::object IOSKeychain::get(const std::string& account) {
    std::optional<std::string> data;
    int status = 0;
    {
        // The inner block ends the release before any Python object is made below. The call itself
        // needs only C++ strings.
        toolkit::ReleasedGil unlocked;
        status = ops_->copy_data(service, account, data);
    }
    if (status == errSecItemNotFound) return py::none();
    if (status != errSecSuccess) {
        handle_error("get(" + account + ")", status);
        return py::none();
    }
    if (!data) return py::none();
    // Strict decoding raises UnicodeDecodeError for an item that is not UTF-8, even when
    // raise_on_error is false.
    return py::bytes(*data).attr("decode")("utf-8", "strict");
}

bool IOSKeychain::set(const std::string& account, const std::string& value) {
    int status = 0;
    {
        toolkit::ReleasedGil unlocked;
        status = ops_->add(service, account, value, accessible);
        // Adding first and updating only on a duplicate avoids a separate existence check. The
        // status of the update then replaces the duplicate status, so only its outcome is
        // reported.
        if (status == errSecDuplicateItem) status = ops_->update(service, account, value, accessible);
    }
    if (status == errSecSuccess) return true;
    handle_error("set(" + account + ")", status);
    return false;
}

bool IOSKeychain::remove(const std::string& account) {
    int status = 0;
    {
        toolkit::ReleasedGil unlocked;
        status = ops_->remove(service, account);
    }
    // An item that is already gone counts as deleted, so removing twice succeeds both times.
    if (status == errSecSuccess || status == errSecItemNotFound) return true;
    handle_error("delete(" + account + ")", status);
    return false;
}

bool IOSKeychain::clear_all_known(const py::list& accounts) {
    // Every name is checked before the first platform call.
    std::vector<std::string> names;
    for (const py::handle account : accounts) {
        if (!py::isinstance<py::str>(account)) throw py::type_error("accounts must be a list of str");
        names.push_back(account.cast<std::string>());
    }
    bool all_deleted = true;
    for (const std::string& account : names) {
        // One failure does not stop the rest when errors are only logged. With raise_on_error set,
        // the exception from remove ends the loop and the later accounts stay untouched.
        if (!remove(account)) all_deleted = false;
    }
    return all_deleted;
}

void IOSKeychain::log(const std::string& level, const std::string& message) const {
    if (logger.is_none()) return;
    try {
        const py::object method = py::getattr(logger, level.c_str(), py::none());
        if (!method.is_none() && PyCallable_Check(method.ptr())) method(message);
    } catch (py::error_already_set& error) {
        // An ordinary exception from the logger is dropped so that it cannot hide the keychain
        // result; KeyboardInterrupt and SystemExit are not Exceptions and go on.
        if (!error.matches(PyExc_Exception)) throw;
    }
}

// Logs first, so the failure is recorded even when it is raised next. If it returns, the caller
// must supply its own failure value.
void IOSKeychain::handle_error(const std::string& operation, int status) const {
    log("error", "[iOS Keychain] " + operation + " failed: " + status_name(status));
    if (raise_on_error) {
        const py::object error = keychain_error_type.get_stored()(operation, status);
        PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
        throw py::error_already_set();
    }
}

}  // namespace quorv::tokenstore
