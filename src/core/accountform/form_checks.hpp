#pragma once
// The checks the account forms make before anything is sent. Texts are UTF-8 and already
// stripped of surrounding white space by the caller.
#include <cstddef>
#include <string>
#include <string_view>

namespace quorv::core::accountform {

inline constexpr std::size_t kMinPasswordLength = 6;
inline constexpr std::string_view kDefaultNickname = "Player";

// An "@", a "." in the piece after the last "@", and no control character (C0, DEL or C1):
// a NUL, a line break or an escape is part of no address, and would reach the server, the
// log and the screen with it.
bool looks_like_email(std::string_view email);

// At least kMinPasswordLength characters (code points, not bytes).
bool long_enough_password(std::string_view password);

// The nickname a new account proposes: the stored one, unless it is empty or the default
// "Player", in which case the part of the e-mail before its first "@".
std::string proposed_nickname(std::string_view stored, std::string_view email);

}  // namespace quorv::core::accountform
