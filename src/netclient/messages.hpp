#pragma once
// The client's localized messages and result texts.
#include <pybind11/pybind11.h>

#include <string_view>

namespace quorv::netclient {

namespace py = pybind11;

// An English text and its Chinese ("zh-hans") counterpart.
struct LocalizedText {
    std::string_view en;
    std::string_view zh_hans;
};

// The text for `language`: the Chinese one only for exactly "zh-hans".
py::str pick_language(const py::handle& language, const LocalizedText& text);

// The message for `key` of the message table; raises KeyError for any other key.
py::str localized_message(const py::handle& language, const py::handle& key);

}  // namespace quorv::netclient
