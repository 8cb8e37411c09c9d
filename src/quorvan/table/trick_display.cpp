// A seat's trick box: its play in the trick, or a called card face down, face up or twice.
// The cards are chosen on the caller's thread; the drawing runs on the UI thread.
#include "quorvan/module_state.hpp"
#include "quorvan/table/table_access.hpp"
#include "quorvan/table/table_operations.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::table {

namespace {

using quorv::table::Extent;

// The play of `player_id` in the trick: the cards of its first (seat, cards) pair.
py::list play_of(const py::object& trick, const py::object& player_id) {
    for (py::handle entry : trick) {
        py::tuple pair = py::tuple(py::reinterpret_borrow<py::object>(entry));
        if (pair.size() != 2) throw py::value_error("a trick holds (seat, cards) pairs");
        if (py::object(pair[0]).equal(player_id)) return list_copy(pair[1]);
    }
    return py::list();
}

py::list cards_to_show(const py::object& trick, const py::object& player_id, const py::object& called_card,
                       const py::object& card_status) {
    py::list cards;
    if (!called_card.is_none()) {
        if (card_status.equal(py::int_(0)) || card_status.equal(py::int_(1))) cards.append(called_card);
        if (card_status.equal(py::int_(2))) {
            cards.append(called_card);
            cards.append(called_card);
        }
        return cards;
    }
    py::list play = play_of(trick, player_id);
    if (py::len(play) < 2) return play;
    py::object key = py::module_::import("functools").attr("partial")(
        global("card_sort_key"), py::arg("trump_suit") = screen_attr("trump_suit"),
        py::arg("trump_rank") = screen_attr("trump_rank"));
    return py::module_::import("builtins").attr("sorted")(play, py::arg("key") = key);
}

quorv::table::TrickFrame trick_frame(const py::object& root) {
    return {root.attr("bottom_card_box").attr("width").cast<double>(),
            root.attr("top_bar").attr("height").cast<double>(),
            root.attr("player2_trick_box").attr("height").cast<double>()};
}

// The seat's trick container, kept on its box across draws and clears so that a new play
// reuses its widgets instead of leaving the old ones to the garbage collector.
py::object trick_container(const py::object& box, quorv::table::Extent size) {
    py::object container = py::getattr(box, "trick_container", py::none());
    if (container.is_none()) {
        container = fixed_float_layout(size);
        box.attr("trick_container") = container;
    } else {
        container.attr("size") = py::make_tuple(size.width, size.height);
    }
    return container;
}

// Image i of the container shows `source` at `at`; the images past `count` are removed.
void show_card(const py::object& container, std::size_t index, const py::object& source, const py::handle& card,
               Extent size, quorv::table::Point at) {
    py::list images = container.attr("children");  // the last added first
    const std::size_t count = py::len(images);
    if (index < count) {
        py::object image = images[count - 1 - index];
        image.attr("source") = source;
        image.attr("size") = py::make_tuple(size.width, size.height);
        image.attr("pos") = py::make_tuple(at.x, at.y);
        image.attr("card") = card;
        return;
    }
    py::object image = card_image_widget(source, size, at);
    image.attr("card") = card;
    container.attr("add_widget")(image);
}

void drop_cards_after(const py::object& container, std::size_t count) {
    py::list images = container.attr("children");  // the last added first
    while (py::len(images) > count) container.attr("remove_widget")(images[py::int_(0)]);
}

// The drawn size of a trick card: the hand card scaled by the display scale.
Extent trick_card() {
    const double scale = display_scale();
    const auto card = hand_card_extent();
    return {card.width * scale, card.height * scale};
}

void draw_trick(const py::object& player_id, const py::object& cards, bool face_down, double width,
                double height) {
    guarded("update_trick_display", [&] {
        py::object root = table_root();
        const Extent card{width, height};
        const auto layout = py::isinstance<py::int_>(player_id)
                                ? quorv::table::trick_layout(player_id.cast<int>(), py::len(cards), card,
                                                             overlap_steps(), display_scale(), window_extent(),
                                                             trick_frame(root))
                                : std::nullopt;
        if (!layout) {
            toolkit::log_error("Invalid player id: %s. Cannot update trick display.", player_id);
            return;
        }
        // The pictures are found before the box changes: a missing one leaves the box as it was.
        py::list sources;
        for (py::handle entry : cards) sources.append(face_down ? global("CARD_BACK") : card_face_image(entry));
        py::object box = root.attr("player_trick_box")[player_id];
        py::object container = trick_container(box, layout->container);
        std::size_t index = 0;
        for (py::handle entry : cards) {
            show_card(container, index, sources[index], entry, card, layout->cards[index]);
            ++index;
        }
        drop_cards_after(container, index);
        py::list shown = box.attr("children");
        if (py::len(shown) == 1 && py::object(shown[0]).is(container)) return;
        box.attr("clear_widgets")();
        py::object parent = container.attr("parent");
        if (!parent.is_none()) parent.attr("remove_widget")(container);
        box.attr("add_widget")(container);
    });
}

}  // namespace

void update_trick_display(const py::object& trick, const py::object& player_id, const py::object& called_card,
                          const py::object& card_status) {
    if (called_card.is_none() && py::len(trick) == 0) return;
    py::list cards = cards_to_show(trick, player_id, called_card, card_status);
    if (called_card.is_none() && cards.empty()) return;
    const bool face_down = !called_card.is_none() && card_status.equal(py::int_(0));
    const auto card = trick_card();
    post_table_call(0.0, py::cpp_function(&draw_trick, py::name("draw_trick")), player_id, cards, face_down, card.width,
                    card.height);
}

void replace_trick_cards() {
    py::object root = table_root();
    const Extent card = trick_card();
    py::list boxes = root.attr("player_trick_box");
    for (std::size_t seat = 0; seat < py::len(boxes); ++seat) {
        py::object box = boxes[seat];
        py::object container = py::getattr(box, "trick_container", py::none());
        if (container.is_none() || !py::object(container.attr("parent")).is(box)) continue;
        py::list images = container.attr("children");  // the last added first
        const std::size_t count = py::len(images);
        const auto layout = quorv::table::trick_layout(static_cast<int>(seat), count, card, overlap_steps(),
                                                       display_scale(), window_extent(), trick_frame(root));
        if (!layout || count == 0) continue;
        container.attr("size") = py::make_tuple(layout->container.width, layout->container.height);
        for (std::size_t index = 0; index < count; ++index) {
            py::object image = images[count - 1 - index];
            show_card(container, index, image.attr("source"), image.attr("card"), card, layout->cards[index]);
        }
    }
}

}  // namespace quorv::quorvan::table
