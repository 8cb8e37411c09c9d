#include "quorvan/checked_values.hpp"

#include <cmath>
#include <string>

#include "core/picture/picture_address.hpp"
#include "core/text/unsafe_characters.hpp"
#include "quorvan/module_state.hpp"
#include "toolkit/lone_surrogates.hpp"

namespace quorv::quorvan {

bool is_text_within(const py::handle& value, std::size_t max_length) {
    return py::isinstance<py::str>(value) && py::len(value) <= max_length && !toolkit::holds_lone_surrogate(value);
}

bool is_flag(const py::handle& value) { return py::isinstance<py::bool_>(value); }

bool is_whole_number_within(const py::handle& value, long long low, long long high) {
    if (!py::isinstance<py::int_>(value) || py::isinstance<py::bool_>(value)) return false;
    int overflow = 0;
    const long long number = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
    return overflow == 0 && low <= number && number <= high;
}

bool is_number_within(const py::handle& value, double low, double high) {
    if (py::isinstance<py::float_>(value)) {
        const double number = value.cast<double>();
        return std::isfinite(number) && low <= number && number <= high;
    }
    return is_whole_number_within(value, static_cast<long long>(low), static_cast<long long>(high));
}

namespace {

// A file name with no folder part, or an http or https address: never a local path or
// another scheme. Which addresses are shown is the rule of core/picture. The empty text names
// no avatar, and the callers give it their default.
bool is_avatar_name_or_address(const std::string& text) {
    if (core::picture::has_scheme(text)) return core::picture::is_web_address(text);
    return text.empty() || (text.front() != '.' && text.find_first_of("/\\") == std::string::npos);
}

}  // namespace

bool is_usable_avatar(const py::handle& value) {
    if (!is_text_within(value, kMaxAvatarLength)) return false;
    const std::string text = py::reinterpret_borrow<py::str>(value).cast<std::string>();
    return !core::text::holds_unsafe_character(text) && is_avatar_name_or_address(text);
}

bool is_shown_picture_address(const py::handle& avatar) {
    return core::picture::is_picture_address(py::str(avatar).cast<std::string>(),
                                             py::str(global("SITE_BASE_URL")).cast<std::string>());
}

bool is_built_in_avatar(const py::handle& name) {
    // os.path.isfile, unlike Path.is_file, answers false where the system refuses the name.
    return import_name("os.path", "isfile")(global("avatar_path") / name).cast<bool>();
}

bool is_usable_nickname(const py::handle& value) {
    return is_text_within(value, kMaxNicknameLength) &&
           !core::text::holds_unsafe_name_character(py::reinterpret_borrow<py::str>(value).cast<std::string>());
}

}  // namespace quorv::quorvan
