#include "quorvan/popups/popups.hpp"

namespace quorv::quorvan::popups {

void register_popups(py::module_& m) {
    define_warning_popup(m);
    declare_hyperlink_label(m);
    declare_video_card(m);
}

}  // namespace quorv::quorvan::popups
