#pragma once
// The dashboard: the friends panel opener, the dashboard popup and the actions behind its
// buttons (avatar upload, leaderboard, account deletion, feedback, password change and set).
//
// One opening of the dashboard keeps its values in one state namespace (see
// dashboard_opening.cpp); each action is partial(action, state), made anew for the opening,
// and each form the actions open has a state of its own that refers back to it.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::dashboard {

namespace py = pybind11;

// Defines the area's functions on the module, in their order.
void register_dashboard(py::module_& m);

void define_friend_panel_opener(py::module_& m);  // friend_panel_opener.cpp
// friend_panel_opener.cpp: the friends panel the table shows, if any, closed as its Close
// button does (on the UI thread), or one built and not shown yet given up; false when the
// table has none.
bool close_friends_panel();
void define_dashboard_opening(py::module_& m);    // dashboard_opening.cpp

// Builds the popup of an opening whose checks have passed and opens it once built; the loading
// line goes when it opens (dashboard_layout.cpp).
void build_and_open_dashboard(const py::object& state);

// The actions of an opening, each partial(action, state) for a button's binding.
py::object upload_avatar_action(const py::object& state);           // avatar_upload.cpp
py::object leaderboard_action(const py::object& state);             // leaderboard_opener.cpp
py::object delete_account_action(const py::object& state);          // account_deletion.cpp
py::object send_feedback_action(const py::object& state);           // feedback_form.cpp
py::object change_password_action(const py::object& state);         // password_change.cpp

// The set-password request of an account without a password of its own (password_set.cpp).
void request_password_link(const py::object& state, const py::object& instance, const py::object& language);

}  // namespace quorv::quorvan::dashboard
