/*
 * Gives the table code typed access to Python state: sizes and flags become C++ values, cards
 * become file names or comparable keys, and widgets are made at fixed sizes. Values are looked up
 * at each call and not kept here, so callers follow a change of screen or window size. A picture's
 * path runs from the card to its file name, then through the cards folder and must_find.
 */
#include "quorvan/table/table_access.hpp"

#include "quorvan/module_state.hpp"
#include "quorvan/table/table_texts.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::table {

using quorv::table::Extent;
using quorv::table::Point;

// The root belongs to whichever screen game_app holds now, so after a switch of tables it must be
// fetched again.
py::object table_root() { return screen_attr("game_app").attr("root"); }

Extent window_extent() {
    py::tuple size = py::tuple(global("Window").attr("size"));
    return {size[0].cast<double>(), size[1].cast<double>()};
}

Extent hand_card_extent() {
    return {screen_attr("card_width").cast<double>(), screen_attr("card_height").cast<double>()};
}

Extent overlap_steps() {
    return {screen_attr("overlap_step_width").cast<double>(), screen_attr("overlap_step_height").cast<double>()};
}

double display_scale() { return global_as<double>("CARD_DISPLAY_SCALE"); }

bool is_mobile() { return py::bool_(global("IS_MOBILE")); }

std::string card_face_file(const py::handle& card) {
    const std::string rank = py::str(card[py::int_(0)]);
    // These two ranks need no suit digit; other cards get rank then digit, so rank 10 with digit 2
    // gives "102.png", and a suit absent from suit_index gets 5.
    if (rank == "BJ" || rank == "RJ") return rank + ".png";
    py::object digit = global("suit_index").attr("get")(card[py::int_(1)], 5);
    return rank + std::string(py::str(digit)) + ".png";
}

py::object cards_folder_file(const py::object& file_name) {
    py::object path = py::module_::import("os.path").attr("join")(global("card_path"), file_name);
    return global("must_find")(path);
}

py::object card_face_image(const py::handle& card) { return cards_folder_file(py::str(card_face_file(card))); }

// Both parts are turned into text, so cards are compared by value and not by Python identity.
quorv::table::CardKey card_key(const py::handle& card) {
    return {std::string(py::str(card[py::int_(0)])), std::string(py::str(card[py::int_(1)]))};
}

// Order and duplicates are kept: the tests by copies in the play rules depend on one key for each
// card.
std::vector<quorv::table::CardKey> card_keys(const py::handle& cards) {
    std::vector<quorv::table::CardKey> keys;
    for (py::handle card : cards) keys.push_back(card_key(card));
    return keys;
}

py::list list_copy(const py::handle& items) {
    // PySequence_List returns a new reference, which the steal below takes over without another
    // count. The list is new, but its items are shared with the source.
    PyObject* copy = PySequence_List(items.ptr());
    if (copy == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::list>(copy);
}

py::object card_image_widget(const py::object& source, Extent size, Point pos, const char* fit_mode) {
    py::kwargs options;
    options["source"] = source;
    options["size"] = py::make_tuple(size.width, size.height);
    // Without size hints a parent layout leaves the given size alone.
    options["size_hint"] = py::make_tuple(py::none(), py::none());
    options["fit_mode"] = fit_mode;
    options["pos"] = py::make_tuple(pos.x, pos.y);
    return global("Image")(**options);
}

py::object fixed_float_layout(Extent size) {
    return global("FloatLayout")(py::arg("size_hint") = py::make_tuple(py::none(), py::none()),
                                 py::arg("size") = py::make_tuple(size.width, size.height));
}

void play_effect(const char* sound_global) {
    if (!py::bool_(global("sound_effect_on"))) return;
    py::object sound = global(sound_global);
    if (!sound.is_none()) sound.attr("play")();
}

void report_table_error(const char* what, const py::str& reason) {
    // Logged before the screen is touched, so the reason is kept even if showing the message
    // fails.
    toolkit::log_error("%s failed: %s", what, reason);
    try {
        py::object app = screen_attr("game_app");
        if (app.is_none()) return;
        // The reason is for the log: it is no text for a player, and may quote what a server sent.
        app.attr("root").attr("message_label").attr("text") = localized(kTableError);
    } catch (py::error_already_set& unreported) {
        // Only ordinary errors are swallowed; those outside Exception, such as KeyboardInterrupt
        // and SystemExit, go on to the caller.
        if (!unreported.matches(PyExc_Exception)) throw;
        toolkit::log_error("The table error could not be shown: %s", py::str(unreported.value()));
    }
}


// Returns the operation without calling it; the caller adds the arguments, as in
// table_operation("update_ui")().
py::object table_operation(const char* name) { return screen_attr(name); }

}  // namespace quorv::quorvan::table
