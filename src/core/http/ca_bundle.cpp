/*
 * Picks the first non-empty CA bundle variable; one that is set but empty counts as unset.
 */
#include "core/http/ca_bundle.hpp"

#include <cstdlib>

namespace quorv::core::http {

std::string ca_bundle_from_environment() {
    for (const char* name : {"REQUESTS_CA_BUNDLE", "CURL_CA_BUNDLE"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

}  // namespace quorv::core::http
