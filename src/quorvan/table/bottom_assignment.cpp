// The Assign button: eight cards, not both copies of the called card.
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/table/table_access.hpp"
#include "quorvan/table/table_operations.hpp"
#include "quorvan/table/table_texts.hpp"

namespace quorv::quorvan::table {

namespace {

constexpr std::size_t kBottomSize = 8;

// The refusal stays on the message line until the next press or the next phase.
void refuse(const py::object& reason) {
    // Kept in the screen attribute as well as shown, because BurialMessage::text picks it up from
    // there.
    set_screen_attr("assign_bottom_msg", reason);
    show_round_line(table_root().attr("message_label"), reason);
}

}  // namespace

// True once two cards match both the trump rank and the called suit. The count stands last in the
// condition, so only a full match raises it: with called suit S and rank 7, the cards S7, H7, S7
// give 1, 1, 2.
bool check_baguo(const py::object& hand, const py::object& called_suit, const py::object& trump_rank) {
    int copies = 0;
    for (py::handle card : hand) {
        py::object rank = card[py::int_(0)];
        py::object suit = card[py::int_(1)];
        if (rank.equal(trump_rank) && suit.equal(called_suit) && ++copies == 2) return true;
    }
    return false;
}

void confirm_assign(const py::object&, const py::object&) {
    guarded("confirm_assign", [] {
        // Cleared first, so that a press that succeeds leaves no earlier refusal behind.
        set_screen_attr("assign_bottom_msg", py::str(""));
        py::object human = screen_attr("human_player");
        py::list cards;
        for (py::handle button : human.attr("selected_cards")) cards.append(button.attr("card"));
        if (py::len(cards) != kBottomSize) {
            refuse(global("assign_message"));
            return;
        }
        py::object called_suit = global("called_suit");
        // With no called suit there is no called card to protect, and the test is skipped.
        if (!called_suit.is_none() && check_baguo(cards, called_suit, screen_attr("trump_rank"))) {
            refuse(localized(kBothCalledCards));
            return;
        }
        // Reached only after both checks; a refused press returns earlier, leaving the flag unset
        // and the button in place.
        human.attr("ready_to_assign_bottom").attr("set")();
        global("hideshow_assign_button")(py::arg("to_hide") = true);
    });
}

}  // namespace quorv::quorvan::table
