#pragma once
// The friends service's own texts, in the language of its server client.
#include <pybind11/pybind11.h>

namespace quorv::friendlink {

namespace py = pybind11;

enum class Text { UnreadableAnswer, RefusedWithStatus, UnknownRequest, UnknownPlayer, NoAddress };

// The text in English, or in Chinese when the client's `language` is "zh-hans".
py::str text_for(const py::handle& api_client, Text text);

}  // namespace quorv::friendlink
