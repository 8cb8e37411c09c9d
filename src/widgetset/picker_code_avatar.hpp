#pragma once
// The last stretch of the module: the avatar picker and its file rows, the password field, the
// check box, the image with a fallback, the code entry and the avatar upload converter, each
// declared with its behaviour by its own file, in the order the module loads them.
#include <pybind11/pybind11.h>

namespace quorv::widgetset {

namespace py = pybind11;

void declare_avatar_file_rows(py::module_& m);  // AVATAR_EXTS, _is_supported_avatar_file, FileRow
void declare_avatar_picker(py::module_& m);
void declare_password_field(py::module_& m);
void declare_check_box(py::module_& m);         // ScalableCheckBox
void declare_robust_image(py::module_& m);
void declare_digit_box(py::module_& m);         // _DigitInner, DigitBox
void declare_code_input(py::module_& m);        // VerificationCodeInput
void declare_avatar_upload(py::module_& m);     // AvatarImageError, AvatarImageUpload

// The code digits of a text, as ASCII (full-width digits converted, anything else dropped).
py::str code_digits_of(const py::handle& text);

}  // namespace quorv::widgetset
