// The picker, code-entry and avatar stretch of the module, in the order it loads.
#include "widgetset/declarations.hpp"
#include "widgetset/picker_code_avatar.hpp"
#include "widgetset/picture_decoding.hpp"

namespace quorv::widgetset {

void declare_picker_code_avatar(py::module_& m) {
    m.attr("os") = py::module_::import("os");
    declare_avatar_file_rows(m);
    declare_avatar_picker(m);
    declare_password_field(m);
    declare_check_box(m);
    declare_picture_frames(m);
    declare_robust_image(m);
    declare_digit_box(m);
    declare_code_input(m);
    declare_avatar_upload(m);
}

}  // namespace quorv::widgetset
