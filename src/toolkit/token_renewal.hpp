#pragma once
// Renewing an access token the server refused, once for every caller that met the refusal.
#include <cstdint>
#include <string>

#include <pybind11/pybind11.h>

namespace quorv::toolkit {

namespace py = pybind11;

// The access token a call or socket attempt carries ("" for none), and how many renewals had
// been asked for when it was sent.
struct SentToken {
    std::string token;
    std::uint64_t renewals_before = 0;
};

// Taken just before the call or attempt carrying `token` is sent.
SentToken token_sent(std::string token);

// After the server refused `refused`, makes the token store hold a new token: true when it
// does. A renewal asked for since `refused` was sent, on the same token, gives its outcome
// (renewed, refused or failed) to this caller too; a caller that finds the store holding another
// token takes that one; otherwise `refresh_access_token()` is asked. Callers take turns, across
// every module of the process, so that calls refused together renew the token once. Waits with
// the GIL released.
bool renew_refused_token(const py::object& token_manager, const SentToken& refused);

}  // namespace quorv::toolkit
