// Steps 9 to 12: the version text, the start banners, the fonts and the random numbers.
#include "quorvan/module_state.hpp"
#include "quorvan/startup/steps.hpp"

namespace quorv::quorvan::startup {

// A missing asset raises; a path that is there but no regular file keeps "1.1".
void read_version(py::module_& m) {
    m.attr("APP_VERSION") = "1.1";
    py::object version_file = global("must_find")("data/VERSION");
    m.attr("version_file") = version_file;
    py::object path = import_name("pathlib", "Path")(version_file);
    if (path.attr("is_file")().cast<bool>()) {
        m.attr("APP_VERSION") = path.attr("read_text")(py::arg("encoding") = "utf-8").attr("strip")();
    }
}

// These lines go through the root logger; the star imports later switch to "quorvan".
void log_start_banners(py::module_& m) {
    m.attr("logger") = import_name("logging", "getLogger")();
    log_info_line(py::str("==== Quorvan v") + py::str(global("APP_VERSION")) + py::str(" starting... ===="));
    log_info_line(py::str("==== Assets base resolved to: ") + py::str(global("_BASE")) + py::str(" ===="));
}

// "Roboto" is Kivy's default font name: every text without a font of its own gets these
// files, which carry the Chinese glyphs. Italic text is drawn upright.
void register_fonts(py::module_& m) {
    py::object must_find = global("must_find");
    py::object regular = must_find("fonts/NotoSansSC-Regular.ttf");
    py::object bold = must_find("fonts/NotoSansSC-Bold.ttf");
    m.attr("font_regular") = regular;
    m.attr("font_bold") = bold;
    py::object label_base = import_name("kivy.core.text", "LabelBase");
    m.attr("LabelBase") = label_base;
    label_base.attr("register")(py::arg("name") = "Roboto", py::arg("fn_regular") = regular,
                                py::arg("fn_italic") = regular, py::arg("fn_bold") = bold,
                                py::arg("fn_bolditalic") = bold);
}

void bind_random(py::module_& m) { m.attr("random") = py::module_::import("random"); }

}  // namespace quorv::quorvan::startup
