/*
 * Adds up the points in a trick and works out the attacking side's round total. Points are read
 * card by card from the Python objects, while the total is computed entirely with Python numbers.
 */
#include "cardrules/card_convert.hpp"
#include "cardrules/exports.hpp"
#include "cardrules/registration.hpp"

namespace quorv::cardrules {

namespace {

int calculate_score(const py::handle& trick) {
    int points = 0;
    for (py::handle entry : trick) {
        // Summed directly over the play's cards, without building a Cards value; a trick with no
        // entries scores 0.
        for (py::handle card : trick_entry(entry).play) points += card_points(card);
    }
    return points;
}

py::object calculate_total_score(const py::object& table_score, const py::object& bottom_score,
                                 const py::object& last_trick_length) {
    // Python numbers, so the multiplier 2 ** last_trick_length has no bound.
    py::object multiplier = py::reinterpret_steal<py::object>(PyNumber_Power(py::int_(2).ptr(), last_trick_length.ptr(), Py_None));
    // A failed power returns null with the Python error already set, so it must be raised before
    // the multiplier is used.
    if (!multiplier) throw py::error_already_set();
    // With 40 table points, a bottom of 10 and a last trick length of 2, this gives 40 + 10 * 4 =
    // 80.
    return table_score + bottom_score * multiplier;
}

}  // namespace

void register_scoring(py::module_& m) {
    def_public(m, "calculate_score", &calculate_score, py::arg("trick"), "The points in the plays of a trick.");
    def_public(m, "calculate_total_score", &calculate_total_score, py::arg("table_score"), py::arg("bottom_score"),
               py::arg("last_trick_length"),
               "The attacking side's round total: table points plus the bottom times 2 ** last_trick_length.");
}

}  // namespace quorv::cardrules
