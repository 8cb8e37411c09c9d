#pragma once
// What the table's operations share: the table widget shown now, the window, card images,
// posted table updates and the guard that keeps a failed drawing from ending the application.
#include <pybind11/pybind11.h>

#include <string>
#include <utility>
#include <vector>

#include "core/table/card_multiset.hpp"
#include "core/table/table_geometry.hpp"
#include "quorvan/round/round_control.hpp"
#include "toolkit/callbacks.hpp"

namespace quorv::quorvan::table {

namespace py = pybind11;

// GameScreen.game_app.root: the table widget of the screen shown now.
py::object table_root();

// Window.size now.
quorv::table::Extent window_extent();

// The table's hand card size, GameScreen.card_width x card_height.
quorv::table::Extent hand_card_extent();

// GameScreen.overlap_step_width x overlap_step_height.
quorv::table::Extent overlap_steps();

double display_scale();  // CARD_DISPLAY_SCALE
bool is_mobile();        // IS_MOBILE

// The card face file: rank and suit digit ("A1.png"), a joker's rank ("BJ.png").
std::string card_face_file(const py::handle& card);

// The face image found under the cards folder; FileNotFoundError when it is missing.
py::object card_face_image(const py::handle& card);

// An icon or other file of the cards folder, found with must_find.
py::object cards_folder_file(const py::object& file_name);

// A card as its texts, for comparisons by value (tuples and JSON lists alike).
quorv::table::CardKey card_key(const py::handle& card);
std::vector<quorv::table::CardKey> card_keys(const py::handle& cards);

// A new list of the items (list(items)); py::list(object) would share a list it is given.
py::list list_copy(const py::handle& items);

// kivy Image(source=..., size=..., size_hint=(None, None), fit_mode=..., pos=...).
py::object card_image_widget(const py::object& source, quorv::table::Extent size, quorv::table::Point pos,
                             const char* fit_mode = "contain");

// A FloatLayout with size_hint (None, None) and this size.
py::object fixed_float_layout(quorv::table::Extent size);

// Plays a sound global (sound_call, ...) when sound effects are on and it is loaded.
void play_effect(const char* sound_global);

// Runs `body`; an ordinary Python error is logged, and the message line of the table shown
// now says that the table could not be drawn, so that a failed drawing in a clock callback
// never ends the application.
template <typename Body>
void guarded(const char* what, Body&& body);

void report_table_error(const char* what, const py::str& reason);

template <typename Body>
void guarded(const char* what, Body&& body) {
    try {
        body();
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_Exception)) throw;
        report_table_error(what, py::str(error.value()));
    } catch (py::builtin_exception& error) {
        report_table_error(what, py::str(error.what()));
    }
}

// A table update posted to the UI thread: function(*args) after `delay`, dropped when the
// round it was posted for has been stopped by then. `function` captures no Python object;
// the arguments travel in a partial.
template <typename... Args>
void post_table_call(double delay, const py::object& function, Args&&... args) {
    round::post(toolkit::bind_partial(function, std::forward<Args>(args)...), delay);
}

// GameScreen.<operation>, read now, so tests and later areas may replace it.
py::object table_operation(const char* name);

}  // namespace quorv::quorvan::table
