#pragma once
// What the socket handlers and the turns share. A handler runs on its socket's delivery
// thread: it writes the shared round state itself and hands every widget change to the UI
// thread through round::post, in the order of its steps.
#include <pybind11/pybind11.h>

#include "quorvan/online/event_tables.hpp"
#include "toolkit/shown_text.hpp"

namespace quorv::quorvan::online {

namespace py = pybind11;

// payload.get(key, fallback): socket payloads are read key by key.
py::object field(const py::object& payload, const char* key, py::object fallback = py::none());

// payload[key] as the table shows it: its text, cut to what a place of its kind holds.
py::str shown_field(const py::object& payload, const char* key, toolkit::OutsideText kind);

// True when `value` is the text `name` (event names and reasons are compared as texts).
bool is_text(const py::object& value, const char* name);

// freeze_cards(cards), and the hand sorted for display with the trump suit given and
// GameScreen.trump_rank.
py::list frozen(const py::object& cards);
py::list sorted_hand(const py::object& cards, const py::object& trump_suit);

// seat_no_to_player_no(seat), read now.
py::object player_no(const py::object& seat);

// The display name of a suit or joker: suit_names.get(suit, fallback) as text, a fallback
// from outside cut as a name.
py::str suit_name(const py::object& suit, const py::object& fallback = py::none());

// Runs `branch` for the table visit its event was just admitted for: every step it posts
// belongs to `belongs_to` (event_entrance.hpp: the visit, and the round the event is of).
void run_in_visit(const Branch& branch, const Message& message, const py::object& belongs_to);

// A pause of the handler's thread, the GIL released. A handler whose visit ended meanwhile
// ends here (in run_in_visit), so nothing it does after the pause lands on another table.
void pause(double seconds);

// True while the user sits at the table shown: a table socket, a human player and the
// multi-player table on screen. The server plays a seat on after its user left and still
// sends that seat's private round events; they, and the turns they start, are ignored then.
bool at_table();

// Widget changes handed to the UI thread in order.
void show_line(const py::object& root, const py::object& text);
void post_disabled(const py::handle& widget, bool disabled, double delay = 0.0);

// The deal sound, looping from the deal's start, and the end of a deal cut short: the loop
// stops and Leave is enabled again.
void start_deal_sound();
void stop_deal_sound_playing();
void end_deal(const py::object& root);

// What a new deal at the table starts from: no call, host, partner, trump or bottom, and the
// human player's counter-call and flush fields back at their start.
void reset_round_for_deal();

// A bare name from the avatars folder, or an https address on the game server's host, as
// sent; anything else is replaced by the seat's default avatar.
py::object shown_avatar(const py::object& avatar, const py::object& player_no);

}  // namespace quorv::quorvan::online
