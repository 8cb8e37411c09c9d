// The Play button: the selection checked against the rules of leading and following
// (play_rules.hpp), and a flush lead against the hands that could beat it.
#include <utility>

#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/table/play_rules.hpp"
#include "quorvan/table/table_access.hpp"
#include "quorvan/table/table_operations.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::table {

namespace {

constexpr int kSeats = 4;

// The hands of the four seats for the flush check; a hand nobody knows counts as empty, so
// it beats nothing.
py::list known_hands() {
    py::object saved = global("saved_hands");
    py::list hands;
    for (int seat = 0; seat < kSeats; ++seat) {
        py::object hand = !saved.is_none() && seat < static_cast<int>(py::len(saved)) ? py::object(saved[py::int_(seat)])
                                                                                       : py::object(py::none());
        hands.append(hand.is_none() ? py::list() : hand);
    }
    return hands;
}

// A lead; nullptr when it stands. A flush lead stands even when it fails: the cards played in
// its place are recorded for the waiting side.
const char* check_lead(const PlayRules& rules, const py::object& human, const py::list& selected) {
    if (const char* refusal = rules.lead_refusal(selected)) return refusal;
    py::object pattern = rules("detect_pattern", selected);
    if (!is_flush(pattern)) return nullptr;
    toolkit::log_debug("Detected pattern: %s", pattern);
    py::tuple outcome = rules("is_valid_flush_lead", pattern, selected, human.attr("player_id"), known_hands());
    py::object candidate = outcome[0];
    py::object status = outcome[1];
    toolkit::log_debug("Flush candidate: %s, Message: %s", candidate, status);
    if (status.equal(py::str("success"))) {
        human.attr("is_flush_failed") = false;
        human.attr("flush_failed_cards") = py::list();
        set_screen_attr("flush_msg", global("flush_message_S"));
        return nullptr;
    }
    human.attr("is_flush_failed") = true;
    for (auto [failure, message] : {std::pair{"fail_single", "flush_message_1"}, std::pair{"fail_pair", "flush_message_2"},
                                    std::pair{"fail_tractor", "flush_message_3"}}) {
        if (status.equal(py::str(failure))) set_screen_attr("flush_msg", global(message));
    }
    human.attr("flush_failed_cards") = candidate;
    return nullptr;
}

}  // namespace

void confirm_play(const py::object&, const py::object&) {
    guarded("confirm_play", [] {
        py::object root = table_root();
        py::object human = screen_attr("human_player");
        py::list selected;
        for (py::handle button : human.attr("selected_cards")) selected.append(button.attr("card"));
        toolkit::log_debug("Selected cards: %s", selected);
        const char* refusal = nullptr;
        if (selected.empty()) {
            refusal = "play_message_1";
        } else {
            py::object trick = screen_attr("trick_in_progress");
            const PlayRules rules(screen_attr("trump_suit"), screen_attr("trump_rank"));
            refusal = py::len(trick) == 0 ? check_lead(rules, human, selected)
                                          : rules.follow_refusal(human.attr("hand"), selected, trick);
        }
        if (refusal != nullptr) {
            show_round_line(root.attr("message_label"), global(refusal));
            return;
        }
        root.attr("play_button").attr("disabled") = true;
        human.attr("ready_to_play").attr("set")();
    });
}

}  // namespace quorv::quorvan::table
