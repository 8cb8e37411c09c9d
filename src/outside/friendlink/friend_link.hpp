#pragma once
// FriendLink: the friends panel's path to the server's friend operations.
//
// Each operation is one request through the application's server client (its headers,
// token refresh, time-outs and offline answers). Routes, all under the client's base:
//   GET  /friends/          -> {"friends": [friend], "tables": {table id: table}}
//   GET  /friends/inbox/    -> {"items": [{"id", "from_user"}]}
//   GET  /friends/outbox/   -> {"items": [{"id", "to_user"}]}
//   POST /friends/accept/ | /friends/decline/ | /friends/cancel/   {"request_id"} -> {"message"}
//   POST /friends/unfriend/ {"user_id"}                            -> {"message"}
//   POST /friends/request/  {"email"}                              -> {"message", "exists"}
// Ids travel in bodies, never in paths. Every failure (offline, a status outside 2xx, a body
// that is no JSON record) is ok False with {"message": the server's or the client's text}.
#include <pybind11/pybind11.h>

namespace quorv::friendlink {

namespace py = pybind11;

inline constexpr const char* kModuleName = "QuorvCode.services.friendlink";

// Defines FriendLink in `m`.
void register_friend_link(py::module_& m);

}  // namespace quorv::friendlink
