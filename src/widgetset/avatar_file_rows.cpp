// The avatar file test and FileRow, the tappable row of a folder or file in the picker's list.
#include <cmath>

#include "toolkit/class_builder.hpp"
#include "toolkit/metrics.hpp"
#include "widgetset/class_declaration.hpp"
#include "widgetset/picker_code_avatar.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;

// Judges by existence and extension; the content is not opened. None and an empty path are turned
// away before os.path sees them. The extension is lowered first, so "Me.PNG" passes as ".png",
// while a folder named "x.png" fails at isfile.
bool is_supported_avatar_file(const py::object& path) {
    if (path.is_none() || !py::bool_(path)) return false;
    py::object os_path = module_global("os").attr("path");
    if (!py::bool_(os_path.attr("isfile")(path))) return false;
    py::object ext = os_path.attr("splitext")(path)[py::int_(1)].attr("lower")();
    return module_global("AVATAR_EXTS").contains(ext);
}

// The row's own three arguments leave kwargs before the Label constructor runs. is_dir is kept and
// picks the background colour; what a tap does depends on the callback alone.
void init_row(py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
    py::object path = pop_required(kwargs, "path", "FileRow");
    py::object callback = pop_required(kwargs, "callback", "FileRow");
    py::object is_dir = tk::pop_keyword(kwargs, "is_dir", py::bool_(false));
    super_init(self, kwargs);
    self.attr("path") = path;
    self.attr("callback") = callback;
    self.attr("is_dir") = is_dir;
    self.attr("_down_pos") = py::none();
    // Without a size hint the fixed height below holds, whatever the height of the parent layout.
    self.attr("size_hint_y") = py::none();
    self.attr("height") = tk::dp(48);
    self.attr("markup") = false;
    self.attr("halign") = "left";
    self.attr("valign") = "middle";
    self.attr("padding") = py::make_tuple(tk::dp(12), 0);
    // Called by hand once, as the bindings are made only at the end; it reads the height set
    // above.
    self.attr("_update_text_size")();

    py::object canvas = self.attr("canvas").attr("before");
    py::list colour = py::bool_(is_dir) ? numbers({0.18, 0.22, 0.32, 1}) : numbers({0.12, 0.12, 0.12, 1});
    add_to(canvas, module_global("Color")(py::arg("rgba") = colour));
    self.attr("_bg") = add_to(canvas, module_global("RoundedRectangle")(
                                          py::arg("pos") = self.attr("pos"), py::arg("size") = self.attr("size"),
                                          py::arg("radius") = numbers({8})));
    // Bound last, because _update_bg needs the _bg made just above.
    bind_each(self, {{"size", self.attr("_update_text_size")},
                     {"pos", self.attr("_update_bg")},
                     {"size", self.attr("_update_bg")}});
}

bool touch_inside(const py::object& self, const py::object& touch) {
    py::object pos = touch.attr("pos");
    return py::bool_(self.attr("collide_point")(pos[py::int_(0)], pos[py::int_(1)]));
}

// Only remembers where the touch began. Returning false leaves the touch unclaimed, so a drag that
// starts on a row can still reach other widgets.
bool on_touch_down(py::object self, const py::object& touch) {
    if (touch_inside(self, touch)) self.attr("_down_pos") = py::tuple(touch.attr("pos"));
    return false;
}

// A tap: down and up on the row, less than dp(10) apart on both axes. The touch-down position
// is forgotten at every touch-up, so a drag that only ends on the row is no tap.
bool on_touch_up(py::object self, const py::object& touch) {
    py::object down = self.attr("_down_pos");
    self.attr("_down_pos") = py::none();
    if (down.is_none() || !touch_inside(self, touch)) return false;
    py::object pos = touch.attr("pos");
    const double limit = tk::dp(10);
    const double dx = std::abs(item(pos, 0) - item(down, 0));
    const double dy = std::abs(item(pos, 1) - item(down, 1));
    // With dp(10) equal to 20 pixels, a move of 19 on both axes is still a tap and a move of 20 on
    // either is not.
    if (dx >= limit || dy >= limit) return false;
    // The one path that claims the touch, by returning true after the callback has run.
    self.attr("callback")(self.attr("path"));
    return true;
}

}  // namespace

void declare_avatar_file_rows(py::module_& m) {
    // Entries must be lower case with the leading dot, the form in which the file test looks them
    // up.
    m.attr("AVATAR_EXTS") = text_set({".png", ".jpg", ".jpeg", ".webp", ".bmp", ".gif", ".tif", ".tiff", ".zip"});
    m.def("_is_supported_avatar_file", &is_supported_avatar_file, py::arg("path"));
    tk::ClassBuilder row("FileRow", py::str(m.attr("__name__")), {m.attr("Label")});
    row.init_with_positional({"path", "callback", "is_dir"}, &init_row)
        .method("_update_text_size",
                [](py::object self, const py::args&) {
                    // The 24 is the 12 of side padding taken twice. Kivy applies halign and valign
                    // only within a text_size, so this must follow the row's size.
                    self.attr("text_size") = py::make_tuple(number_of(self, "width") - tk::dp(24), self.attr("height"));
                })
        .method("_update_bg",
                [](py::object self, const py::args&) {
                    py::object bg = self.attr("_bg");
                    bg.attr("pos") = self.attr("pos");
                    bg.attr("size") = self.attr("size");
                })
        .method("on_touch_down", &on_touch_down, py::arg("self"), py::arg("touch"))
        .method("on_touch_up", &on_touch_up, py::arg("self"), py::arg("touch"));
    m.attr("FileRow") = row.build();
}

}  // namespace quorv::widgetset
