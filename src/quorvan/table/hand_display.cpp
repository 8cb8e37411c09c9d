// The human's hand as a row of card buttons, and raising and lowering them.
#include <optional>

#include "core/table/hand_order.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/table/table_access.hpp"
#include "quorvan/table/table_operations.hpp"
#include "toolkit/metrics.hpp"

namespace quorv::quorvan::table {

namespace {

constexpr double kCardPressInterval = 0.15;

double lift_height() { return toolkit::dp(20 * screen_attr("scale_y").cast<double>()); }

void move_card(const py::object& button, double dy) {
    py::tuple pos = py::tuple(button.attr("pos"));
    button.attr("pos") = py::make_tuple(pos[0], pos[1].cast<double>() + dy);
}

// Puts the trump-rank cards of the hand into their display order, in place.
void sort_trump_rank_in_hand(const py::list& hand, const py::object& trump_rank, const py::object& trump_suit) {
    py::object suit_index = global("suit_index");
    std::vector<quorv::table::HandCard> cards;
    for (py::handle card : hand) {
        py::object rank = card[py::int_(0)];
        py::object suit = card[py::int_(1)];
        cards.push_back({rank.equal(trump_rank), suit.equal(trump_suit), suit_index.attr("get")(suit, 5).cast<int>()});
    }
    const bool joker_trump = py::list(global("JOKERS")).contains(trump_suit);
    const auto order = quorv::table::trump_rank_display_order(cards, joker_trump);
    py::list before = list_copy(hand);
    for (std::size_t i = 0; i < order.size(); ++i) hand[i] = before[order[i]];
}

py::object card_button(const py::handle& card, const py::object& face, const py::object& root) {
    py::object button = global("ImageButton")(py::arg("source") = face,
                                              py::arg("size_hint") = py::make_tuple(1, 1),
                                              py::arg("fit_mode") = "fill");
    button.attr("card") = card;
    button.attr("hover_enabled") = false;
    global("bind_debounced_once")(button, "on_release", root.attr("toggle_card_selection"), kCardPressInterval);
    return button;
}

// The row container that hand_layout shows, when it is the one drawn last: its holders and
// buttons are reused, so a redraw makes widgets only for cards the last row did not show.
py::object drawn_row(const py::object& hand_layout) {
    py::list children = hand_layout.attr("children");
    if (py::len(children) != 1) return py::none();
    py::object row = children[0];
    return py::hasattr(row, "card_holders") ? row : py::object(py::none());
}

py::object holder_button(const py::handle& holder) {
    py::list children = holder.attr("children");
    return py::len(children) == 1 ? py::object(children[0]) : py::object(py::none());
}

// The button of each card: the row's button of that card and copy where it has one, else a
// new one. A button keeps its card for life, so a reader of the selection on another thread
// never sees a button change its card.
py::list buttons_for(const py::list& hand, const py::list& faces, const py::list& holders, const py::object& root) {
    py::list shown;
    for (py::handle holder : holders) {
        py::object button = holder_button(holder);
        if (!button.is_none()) shown.append(button);
    }
    py::list shown_cards;
    for (py::handle button : shown) shown_cards.append(button.attr("card"));
    const auto matches = quorv::table::match_selection(card_keys(shown_cards), card_keys(hand));
    py::list buttons;
    for (std::size_t i = 0; i < matches.size(); ++i) {
        if (!matches[i]) {
            buttons.append(card_button(hand[i], faces[i], root));
            continue;
        }
        py::object button = shown[*matches[i]];
        py::object face = faces[i];
        if (!py::object(button.attr("source")).equal(face)) button.attr("source") = face;
        buttons.append(button);
    }
    return buttons;
}

// Holder i of the row gets button i at its place; holders past the hand are dropped.
void seat_buttons(const py::object& row, const py::list& buttons, quorv::table::Extent size,
                  const quorv::table::CardRow& places) {
    py::list holders = row.attr("card_holders");
    // Every button that moves leaves its holder before any holder takes one.
    for (std::size_t i = 0; i < py::len(holders); ++i) {
        py::object button = holder_button(holders[i]);
        if (!button.is_none() && (i >= py::len(buttons) || !button.is(buttons[i]))) {
            py::object(holders[i]).attr("remove_widget")(button);
        }
    }
    while (py::len(holders) > py::len(buttons)) row.attr("remove_widget")(holders.attr("pop")());
    for (std::size_t i = 0; i < py::len(buttons); ++i) {
        const auto at = places.card(i);
        py::object button = buttons[i];
        button.attr("pos") = py::make_tuple(0, 0);
        if (i < py::len(holders)) {
            py::object holder = holders[i];
            holder.attr("size") = py::make_tuple(size.width, size.height);
            holder.attr("pos") = py::make_tuple(at.x, at.y);
            if (holder_button(holder).is_none()) holder.attr("add_widget")(button);
            continue;
        }
        py::object holder = global("RelativeLayout")(py::arg("size_hint") = py::make_tuple(py::none(), py::none()),
                                                     py::arg("size") = py::make_tuple(size.width, size.height),
                                                     py::arg("pos") = py::make_tuple(at.x, at.y));
        holder.attr("add_widget")(button);
        row.attr("add_widget")(holder);
        holders.append(holder);
    }
}

// The buttons now showing the selected cards, matched by card and copy, raised again.
py::list carry_selection(const py::list& hand, const py::list& buttons, const py::list& selected) {
    py::list cards_selected;
    for (py::handle button : selected) cards_selected.append(button.attr("card"));
    const auto matches = quorv::table::match_selection(card_keys(hand), card_keys(cards_selected));
    py::list carried;
    const double lift = lift_height();
    for (const auto& match : matches) {
        if (!match) continue;
        py::object button = buttons[*match];
        move_card(button, lift);
        carried.append(button);
    }
    return carried;
}

// The left edge of the person's own seat box beside the hand, which the row must not reach;
// nothing while the table has no such box or has not laid it out yet (laid out, it lies right
// of the middle).
std::optional<double> own_seat_edge(const py::object& root, quorv::table::Extent window) {
    py::object box = py::getattr(root, "player0_box", py::none());
    if (box.is_none()) return std::nullopt;
    const double x = box.attr("x").cast<double>();
    if (x <= window.width * 0.5) return std::nullopt;
    return x;
}

}  // namespace

void update_hand_display() {
    py::object human = screen_attr("human_player");
    if (human.is_none() || screen_attr("game_app").is_none()) return;
    guarded("update_hand_display", [&] {
        py::object root = table_root();
        py::object hand_layout = root.attr("hand_layout");
        if (hand_layout.is_none()) return;
        py::object hand_value = human.attr("hand");
        py::list selected = human.attr("selected_cards");
        if (hand_value.is_none() || py::len(hand_value) == 0) {
            hand_layout.attr("clear_widgets")();
            selected.attr("clear")();
            return;
        }
        sort_trump_rank_in_hand(hand_value, screen_attr("trump_rank"), screen_attr("trump_suit"));
        // The game thread may change the hand while the buttons are made: draw one snapshot.
        const py::list hand = list_copy(hand_value);
        py::list faces;
        for (py::handle card : hand) faces.append(card_face_image(card));
        const auto card = quorv::table::hand_face(hand_card_extent());
        const auto window = window_extent();
        const auto row = quorv::table::hand_row(py::len(hand), card, screen_attr("overlap_step_width").cast<double>(),
                                                window, is_mobile(), own_seat_edge(root, window));
        py::object container = drawn_row(hand_layout);
        const bool new_row = container.is_none();
        if (new_row) {
            container = fixed_float_layout(row.size);
            container.attr("card_holders") = py::list();
        } else {
            container.attr("size") = py::make_tuple(row.size.width, row.size.height);
        }
        container.attr("pos") = py::make_tuple(row.origin.x, row.origin.y);
        py::list buttons = buttons_for(hand, faces, container.attr("card_holders"), root);
        seat_buttons(container, buttons, card, row);
        py::list carried = carry_selection(hand, buttons, selected);
        selected[py::slice(0, static_cast<py::ssize_t>(py::len(selected)), 1)] = carried;
        if (new_row) {
            hand_layout.attr("clear_widgets")();
            hand_layout.attr("add_widget")(container);
        }
    });
}

void toggle_card_selection(const py::object&, const py::object& widget) {
    guarded("toggle_card_selection", [&] {
        py::object human = screen_attr("human_player");
        if (py::bool_(human.attr("ready_to_play").attr("is_set")())) return;
        py::list selected = human.attr("selected_cards");
        for (std::size_t i = 0; i < py::len(selected); ++i) {
            if (py::object(selected[i]).is(widget)) {
                selected.attr("pop")(i);
                move_card(widget, -lift_height());
                return;
            }
        }
        selected.append(widget);
        move_card(widget, lift_height());
    });
}

}  // namespace quorv::quorvan::table
