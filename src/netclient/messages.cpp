/*
 * Turns a language and a message key into the text to show, using a table fixed at compile time.
 * localized_message finds the key and leaves the choice of language to pick_language, which also
 * serves callers that bring their own pair of texts.
 */
#include "netclient/messages.hpp"

#include <array>
#include <utility>

namespace quorv::netclient {

namespace {

constexpr std::array<std::pair<std::string_view, LocalizedText>, 5> kMessages{{
    {"auth_required", {"Authentication required. ", "需要身份验证。"}},
    {"connection_error", {"Connection not available. ", "无法连接到服务器。"}},
    {"timeout_error", {"Request timed out. ", "请求超时，请稍后再试。"}},
    {"unexpected_error", {"An unexpected error occurred.", "发生了意外错误。"}},
    {"verification_failed", {"Verification failed.", "验证码 验证失败。"}},
}};

py::str to_py(std::string_view text) { return {text.data(), text.size()}; }

}  // namespace

py::str pick_language(const py::handle& language, const LocalizedText& text) {
    // The type is tested before the cast, so a language of None gives English and does not raise.
    const bool chinese = py::isinstance<py::str>(language) && language.cast<std::string>() == "zh-hans";
    return to_py(chinese ? text.zh_hans : text.en);
}

py::str localized_message(const py::handle& language, const py::handle& key) {
    if (py::isinstance<py::str>(key)) {
        const auto wanted = key.cast<std::string>();
        for (const auto& [name, text] : kMessages) {
            if (name == wanted) return pick_language(language, text);
        }
    }
    // Unknown keys and keys that are not text both end here, with the key itself as the error's
    // argument, as a Python dict does.
    PyErr_SetObject(PyExc_KeyError, key.ptr());
    throw py::error_already_set();
}

}  // namespace quorv::netclient
