#pragma once
// Texts the user sees, in the two interface languages.
//
// Keep an area's texts in one table of rows, each row a Bilingual with the English and the
// Chinese text exactly as they are shown, and pick at the moment of use:
//     constexpr Bilingual kOffline{"Cannot connect to server.", "没法连接到服务器。"};
//     label.attr("text") = localized(kOffline);
#include <pybind11/pybind11.h>

namespace quorv::quorvan {

namespace py = pybind11;

struct Bilingual {
    const char* eng;
    const char* chn;
};

// True when the module global `language` is "CHN".
bool is_chinese();

// The row's text in the current `language`.
py::str localized(const Bilingual& text);

// The row's text in `language` ("CHN" gives the Chinese one), for callers handed a language.
py::str in_language(const Bilingual& text, const py::object& language);

}  // namespace quorv::quorvan
