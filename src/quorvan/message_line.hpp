#pragma once
// The table's one-line message, `message_label` of GameScreen.game_app.root: notices, and the
// lines of the single-player table's round.
//
// A notice takes the line at once and, on the single-player table, holds it for
// kNoticeSeconds. The round's line it covers, and a line of the round that comes meanwhile, is
// shown under the notice, a later one replacing it as the round goes on, so none is kept from
// the person; once the notice has had its time, the round's latest line has the line to itself. Without a hold a round line
// simply takes the line. The online table holds no notice: its lines come as they are sent.
#include <pybind11/pybind11.h>

namespace quorv::quorvan {

namespace py = pybind11;

// The table widget of the screen shown now, or None before the first table screen exists.
py::object table_widget();

// Shows the notice `text` on the table shown when it runs; one given before the first table
// screen exists (by the start-up's checks) waits for it. From another thread the change is
// posted to the UI thread, so posts keep their order. An empty text is no notice: it clears
// the line and ends the hold.
void show_message(const py::object& text);

// The notices that came before the table, over the line the table opened with; UI thread, once
// the first table screen is shown.
void show_notices_held_for_the_table();

// As long as the round leaves its own notices to be read (its pauses after one).
inline constexpr double kNoticeSeconds = 2.0;

// Shows `text`, a line of the single-player round or of the table's answer to a press at it,
// on the message line `label`, as the hold of a notice allows (above). UI thread; the round's
// thread posts it with round::show_message (round/table_updates.hpp).
void show_round_line(const py::object& label, const py::object& text);

}  // namespace quorv::quorvan
