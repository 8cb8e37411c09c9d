// A face-down card flying between the middle of the table and a seat.
#include "quorvan/module_state.hpp"
#include "quorvan/table/table_access.hpp"
#include "quorvan/table/table_operations.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::table {

namespace {

using quorv::table::Extent;
using quorv::table::Point;

// The hand card's size multiplied by the display scale; flights and their end points both use it,
// so that the card and its target agree.
Extent flying_card() {
    const double scale = display_scale();
    const auto card = hand_card_extent();
    return {card.width * scale, card.height * scale};
}

Point position_of(const py::object& widget) {
    return {widget.attr("x").cast<double>(), widget.attr("y").cast<double>()};
}

// Gives nothing for an id that is no integer or lies outside 0 to 3, and the callers choose what
// follows. Only the widget that anchors the asked seat is read; the other anchors keep their
// initial values.
std::optional<Point> seat_point(const py::object& root, const py::object& player_id, Extent flying) {
    if (!py::isinstance<py::int_>(player_id)) return std::nullopt;
    const int seat = player_id.cast<int>();
    if (seat < 0 || seat > 3) return std::nullopt;
    quorv::table::SeatAnchors anchors;
    if (seat == 0) anchors.bottom_bar_height = root.attr("bottom_bar").attr("height").cast<double>();
    if (seat == 1) anchors.right_avatar = position_of(root.attr("player1_img"));
    if (seat == 2) anchors.top_avatar = position_of(root.attr("player2_img"));
    if (seat == 3) anchors.left_avatar = position_of(root.attr("player3_img"));
    return quorv::table::flight_seat(seat, flying, display_scale(), window_extent(), anchors);
}

// Kivy passes the animation and then the widget to on_complete; the card goes on to
// animate_complete, which takes it off the table.
void landed(const py::object&, const py::object& card) { table_operation("animate_complete")(card); }

// Puts a new card at `from` and moves it to `to`. The card stays a child of `root` until the
// completion handler removes it.
void fly(const py::object& root, Point from, Point to, double duration, const py::object& transition) {
    const Extent flying = flying_card();
    py::object card = card_image_widget(global("CARD_BACK"), flying, {0, 0});
    root.attr("add_widget")(card);
    card.attr("pos") = py::make_tuple(from.x, from.y);
    py::object animation = global("Animation")(py::arg("x") = to.x, py::arg("y") = to.y,
                                               py::arg("duration") = duration, py::arg("t") = transition);
    animation.attr("start")(card);
    // Binding after the start still catches the end, because Kivy advances an animation on later
    // Clock ticks.
    animation.attr("bind")(py::arg("on_complete") = py::cpp_function(&landed, py::name("flight_landed")));
}

}  // namespace

void animate_complete(const py::object& widget) {
    guarded("animate_complete", [&] {
        if (widget.is_none()) return;
        table_root().attr("remove_widget")(widget);
        // A flight that ends after a screen switch lands on the table it started from.
        py::object parent = widget.attr("parent");
        // Read after the first removal: a card that was on the current table has no parent by
        // then, so this acts only on one still held by another widget.
        if (!parent.is_none()) parent.attr("remove_widget")(widget);
    });
}

// Flies from the middle to the seat, with the caller's duration and transition. An unknown seat is
// logged and no card is created.
void animate_pickup_bottom(const py::object& player_id, double duration, const py::object& t_mode) {
    guarded("animate_pickup_bottom", [&] {
        py::object root = table_root();
        const auto target = seat_point(root, player_id, flying_card());
        if (!target) {
            toolkit::log_error("No seat %s to fly a card to.", player_id);
            return;
        }
        fly(root, quorv::table::flight_centre(flying_card(), window_extent()), *target, duration, t_mode);
    });
}

void animate_assign_bottom(const py::object& player_id) {
    guarded("animate_assign_bottom", [&] {
        py::object root = table_root();
        // A seat that does not exist starts from the table's origin.
        const Point from = seat_point(root, player_id, flying_card()).value_or(Point{});
        // With DEAL_WAIT_TIME at 0.5 the flight lasts 1 second; out_back runs slightly past the
        // middle before settling there.
        fly(root, from, quorv::table::flight_centre(flying_card(), window_extent()),
            2 * global_as<double>("DEAL_WAIT_TIME"), py::str("out_back"));
    });
}

}  // namespace quorv::quorvan::table
