/*
 * Registers the popup area on one Python module, handing the same module to each definer in turn;
 * an exception stops the rest.
 */
#include "quorvan/popups/popups.hpp"

namespace quorv::quorvan::popups {

void register_popups(py::module_& m) {
    define_warning_popup(m);
    declare_hyperlink_label(m);
    declare_video_card(m);
    define_help_popup(m);
    define_avatar_processing(m);
    define_table_invite_popup(m);
    define_mute_popup(m);
    define_join_request_popup(m);
    define_chat_popup(m);
    define_ad_offer_popup(m);
}

}  // namespace quorv::quorvan::popups
