// HumanPlayer: the local player's seat, with the attributes every player carries, the three
// events through which the table hands over the person's choices, and the person's turn.
#include "quorvan/module_state.hpp"
#include "quorvan/round/round.hpp"
#include "quorvan/round/round_control.hpp"
#include "quorvan/round/table_updates.hpp"
#include "toolkit/class_builder.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::round {

namespace {

// 600 waits of 0.1 s: about a minute to choose.
constexpr int kThinkingSteps = 600;
// Also how long the loop in play can go before it notices a shutdown or auto play being switched
// on, since both are checked once per wait.
constexpr double kWaitStep = 0.1;

// With lists true each key gets a new list of its own, so adding a player under one suit leaves
// the other suits alone; with lists false each key starts at the integer 0.
py::dict zero_counts(std::initializer_list<const char*> keys, bool lists) {
    py::dict counts;
    for (const char* key : keys) counts[key] = lists ? py::object(py::list()) : py::object(py::int_(0));
    return counts;
}

void init_human(py::object self, py::object player_id, py::object trump_suit, py::object trump_rank) {
    py::object event = import_name("threading", "Event");
    self.attr("player_id") = player_id;
    self.attr("nickname") = py::str("");
    self.attr("partner_id") = py::list();
    self.attr("trump_suit") = trump_suit;
    self.attr("trump_rank") = trump_rank;
    self.attr("score") = 0;
    self.attr("hand") = py::list();
    self.attr("in_attack_team") = false;
    self.attr("total_attack_score") = 0;
    self.attr("has_anti_called") = false;
    self.attr("skip_anti_call") = false;
    self.attr("is_anti_called") = false;
    self.attr("calling_card_counts") = zero_counts({"♠", "♥", "♣", "♦", "BJ", "RJ"}, false);
    self.attr("anti_suits") = py::list();
    self.attr("suit_empty_players") = zero_counts({"♠", "♥", "♣", "♦", "TRUMP"}, true);
    self.attr("player_records") = py::none();
    self.attr("selected_cards") = py::list();
    self.attr("is_flush_failed") = false;
    self.attr("flush_failed_cards") = py::list();
    // Three separate events, so one choice cannot be taken for another. They start unset; play
    // waits on ready_to_play and only polls ready_to_show_trick_history between waits.
    self.attr("ready_to_play") = event();
    self.attr("ready_to_assign_bottom") = event();
    self.attr("ready_to_show_trick_history") = event();
}

bool shutdown_set() { return global("shutdown_flag").attr("is_set")().cast<bool>(); }
bool auto_play_on() { return py::bool_(global("is_auto_play")); }

// A fresh bot of this seat chooses; it sees the seat's score, partners, voids and a copy of the hand.
py::object auto_play_choice(const py::object& self, const py::object& trick) {
    // The constructor takes just the seat and the trump, so everything else the bot should know
    // has to be set before its play is called. As the bot is made anew for each choice, it keeps
    // nothing from an earlier turn.
    py::object bot = global("RuleBasedBot")(self.attr("player_id"), self.attr("trump_suit"), self.attr("trump_rank"));
    bot.attr("score") = self.attr("score");
    bot.attr("partner_id") = self.attr("partner_id");
    bot.attr("suit_empty_players") = self.attr("suit_empty_players");
    bot.attr("hand") = py::list(self.attr("hand"));
    return bot.attr("play")(trick);
}

// The last min(len(trick_history), num_tricks_chosen) completed tricks, oldest first.
py::list recent_tricks() {
    py::list history = global("trick_history");
    const auto total = static_cast<long>(py::len(history));
    const long chosen = std::max(0L, global("num_tricks_chosen").cast<long>());
    // With 7 tricks in the history and 3 chosen, count is 3 and the loop takes indexes 4, 5 and 6;
    // with 2 in the history it takes both. A negative setting was raised to 0 above and gives an
    // empty list.
    const long count = std::min(total, chosen);
    py::list recent;
    for (long i = total - count; i < total; ++i) recent.append(history[py::int_(i)]);
    return recent;
}

// The person asked to see past tricks while the turn is open.
void serve_history_request(const py::object& self, const py::object& trick) {
    // Cards picked before the replay are dropped, so the person selects again afterwards and a
    // half-made choice is not played.
    self.attr("selected_cards").attr("clear")();
    post_screen("update_hand_display");
    screen_attr("replay_tricks")(recent_tricks(), trick);
    round::sleep(2.0);
    show_message(table_widget(), global("play_message_0"));
    // Cleared only after the replay and its pause, so repeated requests during them count as one.
    // A request made in the last pause stays set and is served on a later pass of play's loop.
    self.attr("ready_to_show_trick_history").attr("clear")();
    round::sleep(3.0);
}

// Forced cards from a failed flush take precedence over whatever is selected. Both ways build a
// new list, so clearing the seat's own lists does not empty the result.
py::list chosen_cards(const py::object& self) {
    if (py::bool_(self.attr("is_flush_failed"))) {
        py::list forced;
        for (auto card : self.attr("flush_failed_cards")) forced.append(py::tuple(py::reinterpret_borrow<py::object>(card)));
        // Flag and cards are reset together; a flag left true would make the next turn return
        // forced cards instead of the selected ones.
        self.attr("is_flush_failed") = false;
        self.attr("flush_failed_cards").attr("clear")();
        toolkit::log_info("Player %s played flush failed cards: %s", self.attr("player_id"), forced);
        return forced;
    }
    py::list cards;
    for (auto button : self.attr("selected_cards")) cards.append(button.attr("card"));
    return cards;
}

// Time is up: the bot plays this turn, and auto play stays on for the next ones.
py::object play_after_time_out(const py::object& self, const py::object& trick, bool is_multi) {
    py::object table = table_widget();
    show_message(table, global("play_message_6"));
    toolkit::log_info("Thinking time is up, using auto play.");
    // From the next turn on, play sees this flag before it starts waiting and goes straight to the
    // bot.
    set_global("is_auto_play", py::bool_(true));
    py::object choice = auto_play_choice(self, trick);
    set_disabled(table, "history_button", true);
    // At a multiplayer table the auto play button is left as it is; otherwise it is enabled and
    // offers the way back to manual play.
    if (!is_multi) {
        set_disabled(table, "auto_play_button", false);
        set_label_text(table.attr("auto_play_button"), global("manual_button_text"));
    }
    return choice;
}

// Returns the cards from one of three sources: the person, the bot when auto play is on, or the
// bot after the time runs out. An empty list means shutdown, so the caller must not take it for a
// played trick. The seat and the trick are published on the screen first, whichever way the turn
// goes.
py::object play(py::object self, py::object trick, bool is_multi) {
    set_screen_attr("human_player", self);
    set_screen_attr("trick_in_progress", trick);
    if (shutdown_set()) return py::list();
    self.attr("selected_cards").attr("clear")();
    if (auto_play_on()) {
        show_message(table_widget(), py::str(""));
        return auto_play_choice(self, trick);
    }
    py::object ready = self.attr("ready_to_play");
    // An event left set by an earlier turn would end the first wait at once, with no cards
    // selected.
    ready.attr("clear")();
    show_message(table_widget(), global("play_message_0"));
    // The countdown falls by one per pass, not by the clock: a pass that replays old tricks costs
    // one step of the 600, however long the replay takes.
    for (int countdown = kThinkingSteps; countdown > 0;) {
        // The person's answer is looked at first, so it wins over a shutdown or auto play noticed
        // in the same pass.
        if (round::wait_event(ready, kWaitStep)) return chosen_cards(self);
        if (shutdown_set()) return py::list();
        if (auto_play_on()) {
            py::object choice = auto_play_choice(self, trick);
            // Leaves the event set, as an answer from the person would; the next turn that waits
            // clears it again.
            ready.attr("set")();
            return choice;
        }
        if (self.attr("ready_to_show_trick_history").attr("is_set")().cast<bool>()) serve_history_request(self, trick);
        --countdown;
    }
    return play_after_time_out(self, trick, is_multi);
}

}  // namespace

void declare_human_player(py::module_&) {
    toolkit::ClassBuilder builder("HumanPlayer", kModuleName, {toolkit::object_type()});
    builder
        .plain_init(&init_human, py::arg("self"), py::arg("player_id"), py::arg("trump_suit"), py::arg("trump_rank"))
        .method("play", &play, py::arg("self"), py::arg("trick"), py::arg("is_multi") = false,
                "The person's cards for this turn; the caller takes them out of the hand.");
    bind_class(builder.build());
}

}  // namespace quorv::quorvan::round
