#pragma once
#include <string>

namespace quorv::core::http {

// The CA bundle the environment names: REQUESTS_CA_BUNDLE, then CURL_CA_BUNDLE; empty if neither.
std::string ca_bundle_from_environment();

}  // namespace quorv::core::http
