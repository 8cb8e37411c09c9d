#pragma once
// Text from outside (a server, a socket, another player) made drawable and cut to what its
// place on a screen holds, before it reaches a label: a label of megabytes freezes the UI or
// ends the process, and one holding a lone surrogate ends it when it is drawn.
#include <pybind11/pybind11.h>

#include <cstddef>

namespace quorv::toolkit {

namespace py = pybind11;

// The kinds of outside text, each with the length (in code points) its place holds: a seat's
// name lines, a leaderboard cell, one line of a popup or of the message bar at 800x600.
enum class OutsideText {
    Name,      // a nickname, a player's name in a notice: 20
    ChatLine,  // a table chat message: 100, as many as a player may send
    Notice,    // a server's message or error, the reason of a failure: 80
    Figure,    // a score or level in a cell: 8
    Address,   // an e-mail address in a line: 64
};

// str(value) as a label can draw it: a lone surrogate becomes U+FFFD; a tab, line or
// paragraph break a space; the other control characters (C0, DEL, C1) are left out. Then at
// most the kind's length: a longer text keeps its first code points and ends with "…".
py::str shown_text(const py::handle& value, OutsideText kind);

// str(value) drawable as shown_text makes it, whatever its length.
py::str drawable_text(const py::handle& value);

// str(value) drawable and cut as shown_text makes it, to at most `limit` code points (limit > 0).
py::str text_within(const py::handle& value, std::size_t limit);

}  // namespace quorv::toolkit
