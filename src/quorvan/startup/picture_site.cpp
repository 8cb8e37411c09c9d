// Pictures from outside (the players' avatars) come in through the widget kit's RobustImage,
// which takes them from the site's own origin or over https: it learns the site's address here.
#include "quorvan/module_state.hpp"
#include "quorvan/startup/steps.hpp"

namespace quorv::quorvan::startup {

void name_picture_site() { global("RobustImage").attr("site_address") = global("SITE_BASE_URL"); }

}  // namespace quorv::quorvan::startup
