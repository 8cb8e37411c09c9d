/*
 * Gives the sign-in flows their address, query and secret helpers, either by calling Python's
 * urllib.parse and hmac or by wrapping core::oauth results in py::str. A redirect usually passes
 * through split_address, first_values on its query, and then query_value for each key. Nothing is
 * kept between calls.
 */
#include "quorvan/signin/redirect_values.hpp"

#include "core/oauth/pkce.hpp"
#include "core/oauth/redirect_text.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/startup/deployment_settings.hpp"

namespace quorv::quorvan::signin {

namespace {
std::string google_client_domain() { return py::str(startup::deployment_settings()["google_client_domain"]); }
}  // namespace

py::object split_address(const py::handle& address) { return import_name("urllib.parse", "urlsplit")(address); }

py::dict first_values(const py::handle& query) {
    py::dict all = import_name("urllib.parse", "parse_qs")(query);
    py::dict first;
    // parse_qs maps each key to a non-empty list, so index 0 exists: "state=a&state=b" gives "a",
    // while "code=" leaves no `code` key.
    for (auto [key, values] : all) first[key] = py::list(values.cast<py::object>())[0];
    return first;
}

py::object query_value(const py::dict& values, const char* key) {
    return values.contains(key) ? py::object(values[key]) : py::object(py::none());
}

py::str form_encoded(const py::list& pairs) {
    return import_name("urllib.parse", "urlencode")(pairs, py::arg("quote_via") = import_name("urllib.parse", "quote_plus"));
}

bool same_secret(const py::handle& received, const py::handle& expected) {
    // query_value returns None for a missing key; this makes it a plain false, where `encode`
    // would raise.
    if (!py::isinstance<py::str>(received) || !py::isinstance<py::str>(expected)) return false;
    // compare_digest takes texts of ASCII only; the UTF-8 bytes compare any text.
    return import_name("hmac", "compare_digest")(received.attr("encode")("utf-8"), expected.attr("encode")("utf-8"))
        .cast<bool>();
}

// A key given twice keeps its first position but takes the later value.
py::dict record_of(std::initializer_list<std::pair<const char*, py::object>> entries) {
    py::dict record;
    for (const auto& [key, value] : entries) record[key] = value;
    return record;
}

py::dict error_record(const py::object& text) { return record_of({{"error", text}}); }

py::str loggable_address(const py::handle& address) {
    return py::str(std::string(core::oauth::address_without_query(py::str(address).cast<std::string>())));
}

py::str random_token(std::size_t count) { return py::str(core::oauth::random_token(count)); }

py::str reversed_client_id(const py::handle& client_id) {
    return py::str(core::oauth::reversed_client_id(py::str(client_id).cast<std::string>(), google_client_domain()));
}

// The closing dot ends the prefix at a whole label, so a scheme whose next letters merely continue
// the last label does not match.
py::str google_redirect_prefix() { return py::str(core::oauth::reversed_domain(google_client_domain()) + "."); }

}  // namespace quorv::quorvan::signin
