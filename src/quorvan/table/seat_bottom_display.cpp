// A seat's name, avatar and title, and the bottom in the middle of the table.
#include "quorvan/module_state.hpp"
#include "quorvan/progression/progression.hpp"
#include "quorvan/table/table_access.hpp"
#include "quorvan/table/table_operations.hpp"
#include "toolkit/shown_text.hpp"

namespace quorv::quorvan::table {

namespace {

using quorv::table::Extent;

constexpr int kLocalPlayer = 0;
constexpr int kDefaultTitleLevel = 1;

// The local player's own title level: the one of the records.
py::object own_title_level() {
    py::object records = global("player_records");
    if (py::isinstance<py::dict>(records) && records.contains("current_title_level")) {
        return records["current_title_level"];
    }
    return py::int_(kDefaultTitleLevel);
}

// The title of a seat's level; a level the game has no title for (a newer server's, say)
// shows the nearest one.
py::object title_of(const py::object& level) {
    return global("player_level_titles")[py::int_(progression::shown_title_index(level))];
}

py::object face_up_bottom(const py::list& bottom, Extent window) {
    const double scale = display_scale();
    const auto card = quorv::table::bottom_card(hand_card_extent(), scale);
    const auto row = quorv::table::bottom_row(py::len(bottom), hand_card_extent(), overlap_steps(), scale,
                                              window, is_mobile());
    py::list images;
    std::size_t index = 0;
    for (py::handle entry : bottom) images.append(card_image_widget(card_face_image(entry), card, row.card(index++)));
    py::object container = fixed_float_layout({row.size.width, card.height});
    for (py::handle image : images) container.attr("add_widget")(image);
    return container;
}

py::object card_back_bottom(Extent window) {
    const double scale = display_scale();
    const auto card = quorv::table::bottom_card(hand_card_extent(), scale);
    const auto at = quorv::table::bottom_back(hand_card_extent(), overlap_steps().height, scale, window, is_mobile());
    py::object container = fixed_float_layout(card);
    container.attr("add_widget")(card_image_widget(global("CARD_BACK"), card, at));
    return container;
}

}  // namespace

void update_player_local_display(int player_id, py::object nickname, py::object avatar_file,
                                 py::object title_level) {
    guarded("update_player_local_display", [&] {
        py::object params = global("params");
        if (nickname.is_none()) nickname = params.attr("get")("nickname");
        if (avatar_file.is_none()) avatar_file = params["avatar_files"][py::int_(player_id)];
        // The player's own title is the one of the records, whatever a table says of the seat.
        if (player_id == kLocalPlayer) {
            title_level = own_title_level();
        } else if (title_level.is_none()) {
            title_level = py::int_(kDefaultTitleLevel);
        }
        py::object title = title_of(title_level);
        py::object root = table_root();
        if (player_id < 0 || player_id > 3) return;
        if (!nickname.is_none()) {
            // The own nickname too may be the server's: drawn as other players' names are.
            root.attr("player_name_label")[py::int_(player_id)].attr("text") =
                toolkit::shown_text(nickname, toolkit::OutsideText::Name);
        }
        if (!avatar_file.is_none()) root.attr("player_img")[py::int_(player_id)].attr("source") = avatar_file;
        if (!title.is_none()) root.attr("player_title_label")[py::int_(player_id)].attr("text") = title;
    });
}

void update_bottom_display(const py::object& show_bottom) {
    if (!py::make_tuple(0, 1, 2).contains(show_bottom) || show_bottom.equal(py::int_(0))) return;
    guarded("update_bottom_display", [&] {
        const Extent window = window_extent();
        py::object container;
        if (show_bottom.equal(py::int_(1))) {
            container = card_back_bottom(window);
        } else {
            py::list bottom(screen_attr("bottom_cards"));
            if (!bottom.empty()) container = face_up_bottom(bottom, window);
        }
        // The images are made before the box is emptied: a missing picture leaves the old bottom.
        py::object box = table_root().attr("bottom_card_box");
        box.attr("clear_widgets")();
        if (container) box.attr("add_widget")(container);
    });
}

}  // namespace quorv::quorvan::table
