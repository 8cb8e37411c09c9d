// The picker, code-entry and avatar stretch of the module, in the order it loads.
#include "toolkit/metrics.hpp"
#include "widgetset/class_declaration.hpp"
#include "widgetset/declarations.hpp"
#include "widgetset/picker_code_avatar.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;

void declare_entries(py::module_& m) {
    declare_class(m, "PasswordField", {m.attr("BoxLayout")},
                  {{"revealed", flag_property(false)}, {"mask_char", text_property("*")}, {"auto_font_scale", number_property(0.4)}});
}

void declare_code_entry(py::module_& m) {
    declare_class(m, "_DigitInner", {m.attr("_BareTextInput")});
    declare_class(m, "DigitBox", {m.attr("RoundedInput")}, {{"index", integer_property(0)}});
    declare_class(m, "VerificationCodeInput", {m.attr("BoxLayout")},
                  {{"code_length", integer_property(6)},
                   {"font_size", number_property(tk::dp(28))},
                   {"box_spacing", number_property(tk::dp(10))},
                   {"box_size_ratio", number_property(0.12)},
                   {"text_color", list_property(numbers({1, 1, 1, 1}))},
                   {"background_color", list_property(numbers({0.15, 0.18, 0.25, 1}))},
                   {"cursor_color", list_property(numbers({1, 1, 1, 1}))}});
}

}  // namespace

void declare_picker_code_avatar(py::module_& m) {
    m.attr("os") = py::module_::import("os");
    declare_avatar_file_rows(m);
    declare_avatar_picker(m);
    declare_entries(m);
    declare_check_box(m);
    declare_robust_image(m);
    declare_code_entry(m);
    declare_avatar_upload(m);
}

}  // namespace quorv::widgetset
