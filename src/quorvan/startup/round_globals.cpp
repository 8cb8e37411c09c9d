// The module's shared round, table and records state, created at its places in start-up.
#include "quorvan/module_state.hpp"
#include "quorvan/startup/steps.hpp"

namespace quorv::quorvan::startup {

namespace {

// Size of the ring of seats, used for the default seats, the per-seat lists and the wrap in
// seat_no_to_player_no. avatar_files_default must hold at least this many entries, since
// default_seats indexes it by seat.
constexpr int kSeats = 4;

py::list empty_lists(int count) {
    py::list lists;
    // Each pass makes a new list, so an append for one seat does not show up in the others.
    for (int i = 0; i < count; ++i) lists.append(py::list());
    return lists;
}

py::dict no_empty_suits() {
    py::dict by_suit;
    for (const char* suit : {"♠", "♥", "♣", "♦", "TRUMP"}) by_suit[suit] = py::list();
    return by_suit;
}

py::dict default_seats() {
    py::list avatars = global("avatar_files_default");
    py::dict seats;
    for (int seat = 0; seat < kSeats; ++seat) {
        py::dict record;
        record["user_id"] = py::none();
        record["nickname"] = py::str("Player_" + std::to_string(seat));
        record["avatar"] = avatars[seat];
        record["title_level"] = py::none();
        // The keys are the strings "0" to "3"; a lookup with an integer seat finds nothing.
        seats[py::str(std::to_string(seat))] = record;
    }
    return seats;
}

py::dict default_records() {
    py::dict records;
    records["current_level"] = 1;
    records["current_exp"] = 0;
    records["next_level_exp"] = 150;
    records["current_title_level"] = 0;
    records["total_winning_rounds"] = 0;
    records["total_losing_rounds"] = 0;
    records["best_winning_score"] = 0;
    records["worst_losing_score"] = 0;
    return records;
}

// The player number at which the table shows a seat; 0 is the local player.
py::object seat_no_to_player_no(const py::object& seat_no) {
    py::object my_seat = global("my_seat_no");
    if (seat_no.is_none() || my_seat.is_none()) return py::none();
    const long seat = py::int_(seat_no).cast<long>();
    const long mine = py::int_(my_seat).cast<long>();
    // Counts seats onward from the local one: with my seat 3, seat 0 gives (0 - 3 + 4) % 4 = 1.
    // C++ keeps the sign of the dividend in %, so the second addition and % bring even a
    // difference below -4 into 0 to 3.
    return py::int_(((seat - mine + kSeats) % kSeats + kSeats) % kSeats);
}

}  // namespace

void set_calling_globals(py::module_& m) {
    m.attr("called_suit") = py::none();
    m.attr("is_anti_called") = false;
    m.attr("last_anti_called_player") = py::none();
    m.attr("anti_called_trump") = py::none();
    m.attr("defense_team") = py::list();
    m.attr("attack_team") = py::list();
    m.attr("anti_player_able_list") = py::dict();
    m.attr("anti_called_trump_value") = 0;
}

void set_trick_globals(py::module_& m) {
    m.attr("is_auto_play") = false;
    m.attr("trick_history") = py::list();
    m.attr("suit_empty_players") = no_empty_suits();
    m.attr("saved_hands") = py::none();
    m.attr("is_game_over") = false;
    m.attr("saved_scores") = py::list(py::make_tuple(0, 0, 0, 0));
    m.attr("saved_partners") = empty_lists(kSeats);
    m.attr("saved_teams") = empty_lists(2);
    m.attr("saved_trick_winner") = py::none();
}

void set_table_state(py::module_& m) {
    // Reads avatar_files_default, so set_settings_defaults must have run before.
    m.attr("table_seats_default") = default_seats();
    // Until table_seats is bound to another dict, a change made inside it changes the default too.
    m.attr("table_seats") = global("table_seats_default");  // the very object: "table_dissolved" puts it back
    m.attr("my_seat_no") = py::none();
    m.attr("is_table_host") = false;
    m.def("seat_no_to_player_no", &seat_no_to_player_no, py::arg("seat_no"),
          "The player number (0 is the local player) at which the table shows a seat; none without a seat.");
}

void set_player_records(py::module_& m) {
    m.attr("player_records_default") = default_records();
    // player_records must already exist, if only as the none that setup_local_settings leaves;
    // records already present are kept. The deep copy keeps later updates out of the defaults.
    if (global("player_records").is_none()) m.attr("player_records") = deep_copy(global("player_records_default"));
}

void create_shutdown_flag(py::module_& m) { m.attr("shutdown_flag") = import_name("threading", "Event")(); }

}  // namespace quorv::quorvan::startup
