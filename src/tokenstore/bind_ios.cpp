/*
 * Binds the keychain wrapper, its status codes and its error class to Python, together with an
 * in-memory fake. The wrapper gets its platform calls through an operations object: the real one
 * in iOS builds, the fake through keychain_over in tests. Both routes meet in one template that
 * checks the accessible value and builds the wrapper, so they treat arguments alike. The names go
 * on the scope module first and are then shared with the testing module.
 */
#include "tokenstore/bindings.hpp"
#include "tokenstore/fake_keychain.hpp"
#include "tokenstore/ios_keychain.hpp"

#if defined(QUORV_IOS)
#include "tokenstore/ios_security.hpp"
#endif

namespace quorv::tokenstore {

namespace {

// `accessible` as given: none (the default class) or a platform constant's pointer value.
std::uintptr_t accessible_value(const py::object& accessible) {
    // Zero stands for "no class given", so None and the integer 0 mean the same from here on.
    if (accessible.is_none()) return 0;
    if (!PyLong_Check(accessible.ptr())) throw py::type_error("accessible must be a platform constant or None");
    // An integer that does not fit, such as -1, fails in this cast instead of wrapping round to a
    // large pointer value.
    return accessible.cast<std::uintptr_t>();
}

// A template because the real and the fake operations are separate types; each arrives as its own
// shared_ptr and is converted when the wrapper is built.
template <typename Ops>
std::shared_ptr<IOSKeychain> keychain(std::shared_ptr<Ops> ops, const std::string& service, const py::object& accessible,
                                      bool raise_on_error, const py::object& logger) {
    return std::make_shared<IOSKeychain>(std::move(ops), service, accessible_value(accessible), raise_on_error, logger);
}

}  // namespace

void bind_ios(py::module_& scope, py::module_& testing) {
    scope.attr("errSecSuccess") = errSecSuccess;
    scope.attr("errSecDuplicateItem") = errSecDuplicateItem;
    scope.attr("errSecItemNotFound") = errSecItemNotFound;
    scope.attr("kCFStringEncodingUTF8") = 0x08000100;
    scope.def("_status_name", &status_name, py::arg("status"));
    // Must come before the loop below, which reads KeychainError from scope and would raise
    // AttributeError if it were absent.
    define_keychain_error(scope);

    py::class_<IOSKeychain, std::shared_ptr<IOSKeychain>> cls(scope, "IOSKeychain", py::dynamic_attr(),
                                                              "Generic-password keychain items of one service.");
#if defined(QUORV_IOS)
    // Without this constructor, Python code on other platforms cannot create the class directly
    // and uses keychain_over. The argument defaults are the same in both.
    cls.def(py::init([](const std::string& service, const py::object& accessible, bool raise_on_error,
                        const py::object& logger) {
                return keychain(std::make_shared<SecurityKeychain>(), service, accessible, raise_on_error, logger);
            }),
            py::arg("service") = "Quorvan", py::arg("accessible") = py::none(), py::arg("raise_on_error") = false,
            py::arg("logger") = py::none());
#endif
    // remove is bound as "delete", a name that C++ reserves and Python allows.
    cls.def_readonly("service", &IOSKeychain::service)
        .def_readonly("accessible", &IOSKeychain::accessible)
        .def_readonly("raise_on_error", &IOSKeychain::raise_on_error)
        .def_readonly("logger", &IOSKeychain::logger)
        .def("exists", &IOSKeychain::exists, py::arg("account"))
        .def("get", &IOSKeychain::get, py::arg("account"))
        .def("set", &IOSKeychain::set, py::arg("account"), py::arg("value"))
        .def("delete", &IOSKeychain::remove, py::arg("account"))
        .def("clear_all_known", &IOSKeychain::clear_all_known, py::arg("accounts"))
        .def("_log", &IOSKeychain::log, py::arg("level"), py::arg("message"))
        .def("_handle_error", &IOSKeychain::handle_error, py::arg("operation"), py::arg("status"));
    // When both parameters are the same module the names are already in place.
    if (!scope.is(testing)) {
        // Shares the objects themselves, so an except clause naming the testing module's
        // KeychainError also catches the one raised through scope.
        for (const char* name : {"errSecSuccess", "errSecDuplicateItem", "errSecItemNotFound", "kCFStringEncodingUTF8",
                                 "_status_name", "KeychainError", "IOSKeychain"})
            testing.attr(name) = scope.attr(name);
    }

    py::class_<FakeKeychain, std::shared_ptr<FakeKeychain>>(testing, "FakeKeychain",
                                                            "An in-memory keychain answering the platform's status codes.")
        .def(py::init([] { return std::make_shared<FakeKeychain>(); }))
        .def_property_readonly_static("DEFAULT_ACCESSIBLE", [](const py::object&) { return FakeKeychain::kDefaultAccessible; })
        .def_property_readonly("items", [](const FakeKeychain& fake) {
            // Builds a new dict on each access, so changing it leaves the fake alone. After
            // put("s", "a", b"x") it holds ("s", "a") mapped to (b"x", DEFAULT_ACCESSIBLE).
            py::dict items;
            for (const auto& [key, item] : fake.items)
                items[py::make_tuple(key.first, key.second)] = py::make_tuple(py::bytes(item.data), item.accessible);
            return items;
        })
        .def("put", [](FakeKeychain& fake, const std::string& service, const std::string& account, const py::bytes& data) {
            // Writes straight into the map: an existing item is replaced with no duplicate status,
            // and its accessible value returns to the default. Taking bytes lets a test store data
            // that is not valid UTF-8.
            fake.items[{service, account}] = FakeKeychain::Item{std::string(data), FakeKeychain::kDefaultAccessible};
        }, py::arg("service"), py::arg("account"), py::arg("data"), "Stores raw bytes as an item's data.")
        .def("fail", &FakeKeychain::fail, py::arg("call"), py::arg("account"), py::arg("status"),
             "The next call (\"copy\", \"add\", \"update\" or \"delete\") for the account answers status.");
    // The wrapper shares ownership of the fake, so a test can go on calling put, fail and items on
    // it while the wrapper is in use.
    testing.def("keychain_over", &keychain<FakeKeychain>, py::arg("keychain"), py::arg("service") = "Quorvan",
                py::arg("accessible") = py::none(), py::arg("raise_on_error") = false, py::arg("logger") = py::none(),
                "An IOSKeychain whose keychain is the given fake.");
}

}  // namespace quorv::tokenstore
