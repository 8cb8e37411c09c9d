// Step 18: the toolkit names the module uses, then every public name of the widget kit and
// of the card rules, as `from ... import *` takes them.
#include "quorvan/module_state.hpp"
#include "quorvan/startup/steps.hpp"

namespace quorv::quorvan::startup {

namespace {

// __all__ when the module has one, else every name without a leading underscore.
void star_import(py::module_& m, const char* module_name) {
    py::module_ source = py::module_::import(module_name);
    if (py::hasattr(source, "__all__")) {
        for (const auto& name : source.attr("__all__")) m.attr(name) = source.attr(name);
        return;
    }
    for (const auto& [name, value] : source.attr("__dict__").cast<py::dict>()) {
        if (!py::str(name).attr("startswith")("_").cast<bool>()) m.attr(name) = value;
    }
}

}  // namespace

void bind_toolkit_and_widget_kit(py::module_& m) {
    take_names(m, "kivy.app", {"App"});
    take_names(m, "kivy.uix.screenmanager", {"ScreenManager", "Screen", "SlideTransition"});
    take_names(m, "kivy.uix.boxlayout", {"BoxLayout"});
    take_names(m, "kivy.uix.label", {"Label"});
    take_names(m, "kivy.uix.gridlayout", {"GridLayout"});
    take_names(m, "kivy.uix.anchorlayout", {"AnchorLayout"});
    take_names(m, "kivy.uix.floatlayout", {"FloatLayout"});
    take_names(m, "kivy.uix.popup", {"Popup"});
    take_names(m, "kivy.uix.filechooser", {"FileChooserListView"});
    take_names(m, "kivy.uix.image", {"Image", "AsyncImage"});
    take_names(m, "kivy.properties", {"ObjectProperty"});
    take_names(m, "kivy.clock", {"Clock"});
    take_names(m, "threading", {"Event", "Thread"});
    take_names(m, "kivy.core.audio", {"SoundLoader"});
    take_names(m, "kivy.animation", {"Animation"});
    take_names(m, "kivy.uix.behaviors", {"ButtonBehavior"});
    take_names(m, "kivy.uix.relativelayout", {"RelativeLayout"});
    take_names(m, "functools", {"partial"});
    star_import(m, "QuorvCode.widgetset");
    star_import(m, "QuorvCode.cardrules");
    log_info_line(py::str("==== Audio providers: ") + py::str(global("SoundLoader").attr("_classes")) +
                  py::str(" ===="));
}

}  // namespace quorv::quorvan::startup
