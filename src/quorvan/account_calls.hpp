#pragma once
// Server calls that change the signed-in account (completing a sign-in, signing out, deleting
// the account, writing or reading the profile) run on one worker, the server client's lane, in
// the order they are made: a sign-out never overtakes the profile write made before it. Their
// outcome comes to the UI thread (toolkit/background_call.hpp). The sign-in and the sign-out
// change the session, so its end drops neither; every other call ends with its session.
#include <pybind11/pybind11.h>

#include "toolkit/background_call.hpp"

namespace quorv::quorvan {

namespace py = pybind11;

// The lane itself: the server client the calls go through.
py::object account_lane();

void on_account_lane(const char* name, const py::object& call, const toolkit::Delivery& delivery = {},
                     const toolkit::CallScope& scope = {});

// on_logout_success(instance), with account_deleted=True for a deleted account, on the account
// lane; then(None) on the UI thread after it, when given.
void sign_out_in_background(const py::object& instance, bool account_deleted, const py::object& then = py::none());

// on_login_success(reply) on the account lane; then(None) on the UI thread after it.
void complete_sign_in_in_background(const py::object& reply, const py::object& then);

// app::send_profile_fields (the fields the last profile sync refused left out) on the account
// lane; its answer is not used.
void write_profile_in_background(const py::kwargs& fields);

}  // namespace quorv::quorvan
