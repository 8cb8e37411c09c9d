// VideoCard: a pressable card that opens one video's address.
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popups.hpp"
#include "toolkit/class_builder.hpp"

namespace quorv::quorvan::popups {

void declare_video_card(py::module_&) {
    toolkit::ClassBuilder builder("VideoCard", kModuleName, {global("ButtonBehavior"), global("BoxLayout")});
    // Members: constructor (title, subtitle, url, parent_popup=None, thumb_source=None, **kwargs),
    // _update_text_wrap, _update_bg, _on_card_release.
    bind_class(builder.build());
}

}  // namespace quorv::quorvan::popups
