#pragma once
// The popups and small widgets of the module.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::popups {

namespace py = pybind11;

// Defines the area's classes and functions on the module, in their order.
void register_popups(py::module_& m);

// check_ad_reward, which the start-up defines with the advertisement bridge (ad_reward.cpp).
void define_ad_reward_check(py::module_& m);

void define_warning_popup(py::module_& m);     // warning_popup.cpp
void declare_hyperlink_label(py::module_& m);  // hyperlink_label.cpp
void declare_video_card(py::module_& m);       // video_card.cpp
void define_help_popup(py::module_& m);        // help_popup.cpp
void define_avatar_processing(py::module_& m); // avatar_processing.cpp
void define_table_invite_popup(py::module_& m); // table_invite_popup.cpp
void define_mute_popup(py::module_& m);         // mute_popup.cpp
void define_join_request_popup(py::module_& m); // join_request_popup.cpp
void define_chat_popup(py::module_& m);         // chat_popup.cpp
void define_ad_offer_popup(py::module_& m);     // ad_reward.cpp

// The id of the online table the player sits at (table_ws), or None (chat_popup.cpp).
py::object current_table_id();

}  // namespace quorv::quorvan::popups
