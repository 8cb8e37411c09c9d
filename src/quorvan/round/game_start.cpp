// Round reset and game start: clear_game_state, the New button and the multiplayer Start button.
#include "quorvan/handler_guard.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/round/round.hpp"
#include "quorvan/round/round_control.hpp"
#include "quorvan/round/round_reset.hpp"
#include "quorvan/round/table_updates.hpp"
#include "quorvan/texts.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/threads.hpp"

#include <chrono>

namespace quorv::quorvan::round {

namespace {

constexpr Bilingual kNoTableConnection{"Need Table's server connection to start a new game.",
                                       "需要牌桌的服务器链接才能开始游戏。"};
constexpr Bilingual kNoTableId{"Need Table ID to start a new game.", "需要牌桌号才能开始游戏。"};

// The pulse of shutdown_flag that ends a round still running, at the rounds' pace.
constexpr double kPulseSeconds = 1.0;
// The New button's pause before its reset.
constexpr double kNewGamePause = 0.3;

py::list four_zeros() { return py::list(py::make_tuple(0, 0, 0, 0)); }

py::list empty_lists(int count) {
    py::list lists;
    for (int i = 0; i < count; ++i) lists.append(py::list());
    return lists;
}

py::dict no_void_suits() {
    py::dict voids;
    for (const char* suit : {"♠", "♥", "♣", "♦", "TRUMP"}) voids[suit] = py::list();
    return voids;
}

// The values of the live round, back to no round at all, in this order.
void reset_round_values() {
    set_global("is_game_over", py::bool_(false));
    set_global("trick_history", py::list());
    set_screen_attr("is_called", py::bool_(false));
    set_global("called_suit", py::none());
    set_screen_attr("host_player", py::none());
    set_global("is_anti_called", py::bool_(false));
    set_global("last_anti_called_player", py::none());
    set_global("anti_called_trump", py::none());
    set_global("anti_called_trump_value", py::int_(0));
    set_global("anti_player_able_list", py::dict());
    set_global("anti_player_id", py::none());
    set_global("is_partner_revealed", py::bool_(false));
    set_global("saved_scores", four_zeros());
    set_global("saved_hands", py::none());
    set_global("saved_partners", empty_lists(4));
    set_global("saved_teams", empty_lists(2));
    set_global("saved_trick_winner", py::none());
    set_screen_attr("total_attack_score", py::int_(0));
    set_screen_attr("game_state", py::none());
    set_global("suit_empty_players", no_void_suits());
    set_screen_attr("bottom_cards", py::list());
    set_screen_attr("trick_in_progress", py::list());
    set_screen_attr("deal_wait_time", global("DEAL_WAIT_TIME"));
    py::object human = screen_attr("human_player");
    if (!human.is_none()) human.attr("hand") = py::list();
}

// The round thread's whole work: play_game_with_gui(rounds=1), looked up when it starts.
void run_new_round() { global("play_game_with_gui")(py::arg("rounds") = 1); }

void set_table_message(const Bilingual& text) { quorvan::show_message(localized(text)); }

// After the New button's reset, on the table it was pressed on; a table shown since (a switch
// asked for before it) gets no single-player round.
void start_after_reset(const py::object& pressed_on) {
    if (!screen_attr("game_app").is(pressed_on)) {
        toolkit::log_info("No new game: another table is shown.");
        return;
    }
    screen_attr("clear_host_label")();
    toolkit::log_info("Cleared previous game state.");
    start_round();
}

// After the Start button's reset, at the table it was pressed at; a table left since gets nothing.
void ask_table_after_reset(const py::object& table_ws) {
    if (!global("table_ws").is(table_ws)) {
        toolkit::log_info("No round asked for: the table was left.");
        return;
    }
    screen_attr("clear_host_label")(py::arg("is_multi") = true);
    table_ws.attr("start_game")();
}

}  // namespace

void clear_game_state() {
    // The old round stops first: its waits end now, and its late updates are dropped.
    stop_rounds();
    py::object flag = global("shutdown_flag");
    flag.attr("set")();
    const auto pulse_end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPulseSeconds * pace());
    wait_for_stopped_rounds(kPulseSeconds);
    reset_round_values();
    const double rest = std::chrono::duration<double>(pulse_end - std::chrono::steady_clock::now()).count();
    toolkit::sleep_released(rest);
    flag.attr("clear")();
}

py::object start_round() { return start_round_thread(py::cpp_function(&run_new_round, py::name("run_new_round"))); }

void start_new_game(const py::object&) {
    guarded("Starting a new game", [] {
        toolkit::log_info("==== Starting a new game ... ====");
        static auto* start = new py::object(py::cpp_function(&start_after_reset, py::name("start_after_reset")));
        reset_round_then("Starting a new game", toolkit::bind_partial(*start, screen_attr("game_app")), kNewGamePause);
    });
}

void start_new_game_multiplayer(const py::object&) {
    guarded("Starting a table's round", [] {
        toolkit::log_info("==== Starting playing with friends ... ====");
        py::object table_ws = global("table_ws");
        if (table_ws.is_none()) return set_table_message(kNoTableConnection);
        if (table_ws.attr("table_id").is_none()) return set_table_message(kNoTableId);
        static auto* ask = new py::object(py::cpp_function(&ask_table_after_reset, py::name("ask_table_after_reset")));
        reset_round_then("Starting a table's round", toolkit::bind_partial(*ask, table_ws));
    });
}

void register_game_start(py::module_& m) {
    m.def("clear_game_state", &clear_game_state,
          "Stops the running round and puts every value of the live round back to no round at all.");
    m.def("start_new_game", &start_new_game, py::arg("instance"),
          "The New button: a fresh single-player round, once the round reset's pulse has passed off the UI thread.");
    m.def("start_new_game_multiplayer", &start_new_game_multiplayer, py::arg("instance"),
          "The Start button of an online table: asks the table's server for a round after the round reset.");
}

}  // namespace quorv::quorvan::round
