// QuorvCode.rankboard: the leaderboard panel with its category tabs and rows.
#include <pybind11/pybind11.h>

#include "rankboard/rankboard.hpp"
#include "toolkit/module_imports.hpp"

namespace quorv::rankboard {

// Fetches classes by name from the Python module at each call, so the widget code uses whatever
// the module holds at that moment. A name has to be put there by take_module_names or a declare
// function before code asks for it.
py::object module_name(const char* name) { return py::module_::import(kModuleName).attr(name); }

void take_module_names(py::module_& m) {
    using toolkit::take_names;
    take_names(m, "kivy.uix.boxlayout", {"BoxLayout"});
    take_names(m, "kivy.uix.gridlayout", {"GridLayout"});
    take_names(m, "kivy.uix.scrollview", {"ScrollView"});
    take_names(m, "kivy.uix.label", {"Label"});
    take_names(m, "kivy.metrics", {"dp"});
    take_names(m, "kivy.graphics", {"Color", "Rectangle", "RoundedRectangle"});
    take_names(m, "kivy.properties", {"StringProperty", "BooleanProperty", "NumericProperty", "ListProperty"});
    take_names(m, "kivy.clock", {"Clock"});
    py::module_ widgetset = toolkit::import_sibling(m, "widgetset");
    for (const char* name : {"RoundedButtonImg", "CustomTabbedPanel"}) m.attr(name) = widgetset.attr(name);
}

}  // namespace quorv::rankboard

PYBIND11_MODULE(rankboard, m) {
    namespace rb = quorv::rankboard;
    m.doc() = "The leaderboard panel: all-time, monthly and weekly rankings in tabs of rows.";
    // Names come first because both classes take BoxLayout from the module as their base while
    // they are being declared.
    rb::take_module_names(m);
    rb::declare_leaderboard_row(m);
    rb::declare_leaderboard_panel(m);
}
