// The toolkit's image loader downloads pictures (the players' avatars) through urllib's
// default opener. The opener installed here gives it the trust of every other https and wss
// call of the game: the CA bundle the environment names (REQUESTS_CA_BUNDLE, then
// CURL_CA_BUNDLE), read for each connection, or the default trust when it names none.
#include <string>

#include "core/http/ca_bundle.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/startup/steps.hpp"
#include "toolkit/class_builder.hpp"

namespace quorv::quorvan::startup {

namespace {

// Certificate and host name checks on; a named bundle is then the only trust.
py::object game_tls_context() {
    const std::string bundle = core::http::ca_bundle_from_environment();
    py::object create = import_name("ssl", "create_default_context");
    return bundle.empty() ? create() : create(py::arg("cafile") = bundle);
}

py::object https_open(const py::object& self, const py::object& request) {
    return self.attr("do_open")(import_name("http.client", "HTTPSConnection"), request,
                                py::arg("context") = game_tls_context());
}

}  // namespace

void trust_game_bundle_for_pictures() {
    toolkit::ClassBuilder handler("GameTrustHTTPSHandler", kModuleName, {import_name("urllib.request", "HTTPSHandler")});
    handler.method("https_open", &https_open);
    py::object opener = import_name("urllib.request", "build_opener")(handler.build()());
    import_name("urllib.request", "install_opener")(opener);
}

}  // namespace quorv::quorvan::startup
