#pragma once
// Checks of values that come from outside (the server's profile, the local files): a value is
// taken only when it has the expected type and a size the game can hold.
#include <pybind11/pybind11.h>

#include <cstddef>

namespace quorv::quorvan {

namespace py = pybind11;

// Longest texts taken in, in characters: far above any real one, far below what stalls a label.
inline constexpr std::size_t kMaxNicknameLength = 100;
inline constexpr std::size_t kMaxAvatarLength = 2048;  // a file name or the address of a picture
inline constexpr std::size_t kMaxNameLength = 64;      // languages and theme names
inline constexpr std::size_t kMaxPathLength = 4096;

// A str of at most max_length characters that can be encoded (no lone surrogate).
bool is_text_within(const py::handle& value, std::size_t max_length);
// A bool (JSON true or false).
bool is_flag(const py::handle& value);
// An int (never a bool) from low to high.
bool is_whole_number_within(const py::handle& value, long long low, long long high);
// An int or a finite float (never a bool) from low to high.
bool is_number_within(const py::handle& value, double low, double high);
// An avatar's file name or address as the settings may hold it: a text within
// kMaxAvatarLength with no control, line separator or format character, which no file name
// or address of a picture holds and which would reach log lines and picture loaders; and a
// file name with no folder part or an http or https address, never a local path.
bool is_usable_avatar(const py::handle& value);
// An address (a usable avatar) that pictures are taken from: on the site's own origin, or
// https on any host.
bool is_shown_picture_address(const py::handle& avatar);
// A file name of one of the game's own avatars. A name no file can have (too long, with a
// NUL) is none of them.
bool is_built_in_avatar(const py::handle& name);

// The settings' nickname, wherever it comes from (the settings file, the profile, the
// settings popup): a text of at most kMaxNicknameLength characters, no lone surrogate and no
// control, line separator or format character, which would break or turn the seat's name and
// the lines that name the player; the joiners and tags of emoji and scripts are kept where a
// name holds them (core/text's name_keeps).
bool is_usable_nickname(const py::handle& value);

}  // namespace quorv::quorvan
