// The host markers and seat scores, the score box, the called and trump icons, the trick
// boxes, and the reset of the table between rounds.
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/table/table_access.hpp"
#include "quorvan/table/table_operations.hpp"
#include "toolkit/shown_text.hpp"

namespace quorv::quorvan::table {

namespace {

constexpr int kSeats = 4;

// Widgets here are Python objects, so a missing attribute raises and ends the guarded body that
// called this.
void disable(const py::object& widget) { widget.attr("disabled") = true; }

py::object suit_icon(const py::object& suit) { return cards_folder_file(global("suit_icons")[suit]); }

}  // namespace

// Each step runs in one guarded body: if one raises, the steps after it are skipped and the
// widgets they name keep their old state.
void clear_host_label(bool is_multi) {
    guarded("clear_host_label", [&] {
        // Auto play goes off before the table is looked up, so the flag is cleared even when
        // table_root() fails.
        set_global("is_auto_play", py::bool_(false));
        py::object root = table_root();
        root.attr("hand_layout").attr("clear_widgets")();
        for (py::handle label : root.attr("player_host_label")) label.attr("text") = "";
        disable(root.attr("play_button"));
        for (py::handle button : root.attr("calling_buttons")) button.attr("disabled") = true;
        disable(root.attr("assign_button"));
        root.attr("called_img").attr("image_source") = global("EMPTY_IMAGE");
        root.attr("trump_img").attr("image_source") = global("EMPTY_IMAGE");
        show_round_line(root.attr("message_label"), py::str(""));
        root.attr("score_label_2").attr("text") = "";
        // This leaves only the lambda; for a multi-player table the save, history and auto-play
        // buttons keep their state.
        if (is_multi) return;
        disable(root.attr("save_button"));
        disable(root.attr("history_button"));
        disable(root.attr("auto_play_button"));
        root.attr("auto_play_button").attr("text") = global("auto_button_text");
    });
}

void update_host_label() {
    guarded("update_host_label", [] {
        py::object root = table_root();
        // The host's seat number is the index into the labels, read from the screen when this
        // runs.
        root.attr("player_host_label")[screen_attr("host_player")].attr("text") = global("player_host_text");
        disable(root.attr("assign_button"));
        show_round_line(root.attr("message_label"), py::str(""));
    });
}

// The host's label is skipped in both modes, so its host text stays; the partner's is skipped only
// when clearing. With host 0 and partner 2, clearing empties seats 1 and 3, while new scores go to
// seats 1, 2 and 3.
void update_player_score(const py::object& scores, bool clear_score) {
    guarded("update_player_score", [&] {
        py::object root = table_root();
        py::object host = screen_attr("host_player");
        py::object partner = screen_attr("host_partner");
        // Checked before a label changes, so a short list leaves the old scores standing; guarded
        // reports the error. Items past the fourth are ignored, and clearing never reads the
        // scores.
        if (!clear_score && py::len(scores) < kSeats) {
            throw py::value_error("four seat scores are needed, not " + std::string(py::repr(scores)));
        }
        for (int seat = 0; seat < kSeats; ++seat) {
            py::int_ seat_no(seat);
            // Python equality: a host of None matches no seat, and then no label is skipped as the
            // host's.
            if (seat_no.equal(host)) continue;
            py::object label = root.attr("player_host_label")[seat_no];
            if (clear_score) {
                if (!seat_no.equal(partner)) label.attr("text") = "";
            } else {
                label.attr("text") = toolkit::shown_text(scores[seat_no], toolkit::OutsideText::Figure);
            }
        }
    });
}

void clear_trick_display() {
    guarded("clear_trick_display", [] {
        // The box keeps its trick_container attribute, so the next draw_trick reuses the container
        // and its images.
        for (py::handle box : table_root().attr("player_trick_box")) box.attr("clear_widgets")();
    });
}

void update_score_display(const py::object& score) {
    guarded("update_score_display", [&] {
        // Only None falls back to the running total; a score of 0 is shown as given.
        py::object shown = score.is_none() ? screen_attr("total_attack_score") : score;
        table_root().attr("score_label_2").attr("text") = toolkit::shown_text(shown, toolkit::OutsideText::Figure);
    });
}

// The flags are independent, and a false one leaves its icon alone. A counter-call changes
// trump_suit but not called_suit, so the two icons may differ.
void update_trump_display(const py::object& show_called, const py::object& show_trump) {
    guarded("update_trump_display", [&] {
        py::object root = table_root();
        if (py::bool_(show_called)) root.attr("called_img").attr("image_source") = suit_icon(global("called_suit"));
        if (py::bool_(show_trump)) root.attr("trump_img").attr("image_source") = suit_icon(screen_attr("trump_suit"));
    });
}

}  // namespace quorv::quorvan::table
