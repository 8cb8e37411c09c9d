/*
 * Picks one of a fixed set of messages in English or Chinese by the client's language. Any {} in a
 * text is returned unfilled.
 */
#include "outside/friendlink/texts.hpp"

#include <string>

namespace quorv::friendlink {

namespace {

struct Pair {
    Text key;
    const char* en;
    const char* zh_hans;
};

constexpr Pair kTexts[] = {
    {Text::UnreadableAnswer, "The server's answer could not be read.", "无法读取服务器的回复。"},
    {Text::RefusedWithStatus, "The server could not do this (status {}).", "服务器无法完成此操作（状态 {}）。"},
    {Text::UnknownRequest, "This friend request cannot be identified.", "无法识别该好友请求。"},
    {Text::UnknownPlayer, "This player cannot be identified.", "无法识别该玩家。"},
    {Text::NoAddress, "Please enter an e-mail address.", "请输入电子邮件地址。"},
};

}  // namespace

py::str text_for(const py::handle& api_client, Text text) {
    py::object language = py::getattr(api_client, "language", py::none());
    // The type check comes first, so the cast runs only on text. A missing or non-text language,
    // and also a plain "zh", gives English.
    const bool chinese = PyUnicode_Check(language.ptr()) && language.cast<std::string>() == "zh-hans";
    for (const Pair& pair : kTexts) {
        if (pair.key == text) return py::str(chinese ? pair.zh_hans : pair.en);
    }
    return py::str("");
}

}  // namespace quorv::friendlink
