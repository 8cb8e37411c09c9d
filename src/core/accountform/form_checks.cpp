#include "core/accountform/form_checks.hpp"

#include <algorithm>

#include "core/text/unsafe_characters.hpp"

namespace quorv::core::accountform {

bool looks_like_email(std::string_view email) {
    // '@' and '.' are ASCII, so no byte of a multi-byte UTF-8 sequence can be taken for them.
    const auto at = email.rfind('@');
    return at != std::string_view::npos && email.substr(at + 1).find('.') != std::string_view::npos &&
           !text::holds_unsafe_character(email);
}

bool long_enough_password(std::string_view password) {
    // Count lead bytes only: continuation bytes are 10xxxxxx.
    const auto characters = std::count_if(password.begin(), password.end(),
                                          [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; });
    return static_cast<std::size_t>(characters) >= kMinPasswordLength;
}

std::string proposed_nickname(std::string_view stored, std::string_view email) {
    if (!stored.empty() && stored != kDefaultNickname) return std::string(stored);
    return std::string(email.substr(0, email.find('@')));
}

}  // namespace quorv::core::accountform
