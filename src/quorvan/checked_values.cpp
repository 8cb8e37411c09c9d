#include "quorvan/checked_values.hpp"

#include <cmath>
#include <string>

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

bool is_usable_avatar(const py::handle& value) {
    return is_text_within(value, kMaxAvatarLength) &&
           !core::text::holds_unsafe_character(py::reinterpret_borrow<py::str>(value).cast<std::string>());
}

bool is_built_in_avatar(const py::handle& name) {
    // os.path.isfile, unlike Path.is_file, answers false where the system refuses the name.
    return import_name("os.path", "isfile")(global("avatar_path") / name).cast<bool>();
}

bool is_usable_nickname(const py::handle& value) {
    return is_text_within(value, kMaxNicknameLength) &&
           !core::text::holds_unsafe_character(py::reinterpret_borrow<py::str>(value).cast<std::string>());
}

}  // namespace quorv::quorvan
