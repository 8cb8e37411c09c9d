// AvatarPicker: a popup that lists local folders and avatar files, previews the tapped file
// and reports the confirmed choice through its on_choose event.
#include <string>

#include "toolkit/class_builder.hpp"
#include "toolkit/metrics.hpp"
#include "toolkit/python_errors.hpp"
#include "toolkit/ui_thread.hpp"
#include "widgetset/class_declaration.hpp"
#include "widgetset/picker_code_avatar.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;

// One message in both languages; in_language picks between them.
struct Text {
    const char* english;
    const char* chinese;
};

constexpr Text kIdleHint{"Select an image file to preview.", "请选择一个图片文件以预览。"};
constexpr Text kCancel{"Cancel", "取消"};
constexpr Text kSelect{"Select", "选用"};
constexpr Text kNothingToList{"No supported avatar files or folders found.", "没有找到可用的图片文件或文件夹。"};
constexpr const char* kDefaultTitle = "Choose an avatar image";

// Only the exact code "CHN" selects Chinese; any other value gets English. The pointer returned is
// to a constant string, so the caller need not keep it alive.
const char* in_language(const py::handle& picker, const Text& text) {
    return py::str(picker.attr("language")).cast<std::string>() == "CHN" ? text.chinese : text.english;
}

// File and folder names reach the markup label as literal text.
py::str literal(const py::handle& text) { return import_name("kivy.utils", "escape_markup")(py::str(text)); }

py::object os_path() { return module_global("os").attr("path"); }

bool is_folder(const py::handle& path) { return py::bool_(os_path().attr("isdir")(path)); }

bool is_supported(const py::handle& path) { return py::bool_(module_global("_is_supported_avatar_file")(path)); }

// In Kivy a scroll_y of 1 is the top and 0 the bottom. The loose arguments take whatever the
// scheduler passes.
void scroll_to_top(const py::object& picker, const py::args&) { picker.attr("file_scroll").attr("scroll_y") = 1; }

// Put off rather than done at once, since the grid takes its new height only when Kivy next lays
// it out, after the rows were added.
void schedule_scroll_to_top(const py::object& picker) {
    schedule_step(py::cpp_function(&scroll_to_top, py::name("scroll_to_top")), picker);
}

// The width is fixed and the height left open, so long text wraps at the label's width instead of
// running past it.
void set_label_wrap(const py::object& label, const py::object& size) {
    label.attr("text_size") = py::make_tuple(size[py::int_(0)], py::none());
}

// Carries the info_text property to the label. It is bound to the property, and init_picker also
// calls it directly.
void show_info_text(const py::object& picker, const py::object& text) { picker.attr("info_label").attr("text") = text; }

// `handler` is the name of a picker method. The row gets it as its callback and calls it with its
// own path when tapped, so folders go to _go_to_folder and files to _select_path.
py::object add_row(const py::object& picker, const py::object& path, const char* handler, bool is_dir,
                   const py::object& text) {
    py::object row = module_global("FileRow")(path, picker.attr(handler), py::arg("is_dir") = is_dir,
                                              py::arg("text") = text, py::arg("font_size") = picker.attr("font_size"),
                                              py::arg("color") = py::make_tuple(1, 1, 1, 1));
    picker.attr("file_grid").attr("add_widget")(row);
    return row;
}

// Rebuilds the list from current_path. The old rows and the selection are cleared first, so a
// folder that cannot be read leaves an empty list with nothing selected and the error in the info
// text.
void populate_files(py::object self) {
    self.attr("file_grid").attr("clear_widgets")();
    self.attr("selected_path") = "";
    self.attr("preview_visible") = false;
    self.attr("preview_source") = "";
    // Set directly, because a Kivy property reports only changes: if preview_visible was false
    // already, its handler does not run.
    self.attr("btn_use").attr("disabled") = true;

    py::object folder;
    py::object names;
    try {
        folder = os_path().attr("abspath")(self.attr("current_path"));
        py::object listing = module_global("os").attr("listdir")(folder);
        // Sorted without regard to case, so "apple" comes before "Banana", which plain string
        // order would put first.
        names = py::module_::import("builtins").attr("sorted")(listing, py::arg("key") = import_name("builtins", "str").attr("lower"));
    } catch (py::error_already_set& error) {
        // Only ordinary errors, such as a folder without read permission, become a message; the
        // rest go on to the caller.
        if (!tk::is_ordinary_error(error)) throw;
        self.attr("info_text") = py::str("Failed to open folder:\n") + literal(py::str(error.value()));
        return;
    }
    // Kept in absolute form, and only after the listing succeeded.
    self.attr("current_path") = folder;
    py::object parent = os_path().attr("dirname")(folder);
    // At the top of a file system dirname gives the folder itself, as with "/", so no "../" row is
    // added there.
    if (py::bool_(parent) && !parent.equal(folder)) add_row(self, parent, "_go_to_folder", true, py::str("../"));

    py::list dirs;
    py::list files;
    for (py::handle name : names) {
        // Names that begin with a dot are left out, folders and files alike.
        if (py::str(name).cast<std::string>().starts_with('.')) continue;
        py::object path = os_path().attr("join")(folder, name);
        // Gathered in two lists so that folders come before files, each group keeping the sorted
        // order. A file that fails the avatar test is in neither and gets no row.
        if (is_folder(path)) {
            dirs.append(path);
        } else if (is_supported(path)) {
            files.append(path);
        }
    }
    for (py::handle path : dirs) {
        py::object text = py::str("[DIR] ") + os_path().attr("basename")(path) + py::str("/");
        add_row(self, py::reinterpret_borrow<py::object>(path), "_go_to_folder", true, text);
    }
    for (py::handle path : files) {
        add_row(self, py::reinterpret_borrow<py::object>(path), "_select_path", false, os_path().attr("basename")(path));
    }
    // Looks at the two lists and not at the grid, so the message also appears when "../" is the
    // only row.
    if (dirs.empty() && files.empty()) self.attr("info_text") = in_language(self, kNothingToList);
    schedule_scroll_to_top(self);
}

// The folder is tested again at the tap because it may have gone since the list was built. In that
// case the present list stays and only the info text changes.
void go_to_folder(py::object self, const py::object& folder_path) {
    if (!is_folder(folder_path)) {
        self.attr("info_text") = py::str("Not a folder:\n") + literal(folder_path);
        return;
    }
    self.attr("current_path") = os_path().attr("abspath")(folder_path);
    // Written before the list is rebuilt, so that a failure or an empty folder can replace it with
    // its own message.
    self.attr("info_text") = literal(self.attr("current_path"));
    self.attr("_populate_files")();
}

// A size that cannot be read gives an empty string, so the selection still goes through. The
// number is rounded to whole kilobytes: 10000 bytes give "10 KB" and 400 bytes give "0 KB".
py::str size_text(const py::object& path) {
    auto size = tk::unless_python_error([&] { return os_path().attr("getsize")(path); });
    if (!size) return py::str("");
    py::object kilobytes = *size / py::float_(1024.0);
    return py::str("{:.0f} KB").format(kilobytes);
}

// Records the tapped file and lets the property bindings do the rest: preview_source loads the
// picture and preview_visible brings it to full opacity. selected_path comes first because the
// handler of preview_visible reads it.
void select_path(py::object self, const py::object& path) {
    self.attr("selected_path") = path;
    if (!is_supported(path)) {
        self.attr("preview_visible") = false;
        self.attr("preview_source") = "";
        self.attr("info_text") = self.attr("info_text_default");
        // Must follow the change of preview_visible, whose handler enables the button for any
        // selected_path that is not empty.
        self.attr("btn_use").attr("disabled") = true;
        return;
    }
    self.attr("preview_visible") = true;
    self.attr("preview_source") = path;
    py::object info = py::str("[b]") + literal(os_path().attr("basename")(path)) + py::str("[/b]\n") + size_text(path);
    // Kept apart from info_text so that update_dimensions_later can append the pixel size to the
    // bare text each time, never to a text that already has one.
    self.attr("_file_info") = info;
    self.attr("info_text") = info;
    // Going from one picture to another leaves preview_visible true, so its handler does not run
    // and the button is set here.
    self.attr("btn_use").attr("disabled") = false;
    tk::schedule_once(self.attr("_update_dimensions_later"), 0.1);
}

// Adds the pixel size once the preview holds the selected file itself, never the loading
// image or an earlier file; each call replaces the line. Runs when the preview has loaded
// and 0.1 s after a selection, for a file the preview already held.
void update_dimensions_later(py::object self, const py::args&) {
    if (!py::bool_(self.attr("preview_visible"))) return;
    py::object img = self.attr("preview_img");
    if (!img.attr("source").equal(self.attr("selected_path"))) return;
    py::object loading = py::getattr(img, "_coreimage", py::none());  // the loader's proxy of this source
    // A missing proxy or a missing flag counts as not loaded yet; the method then leaves the text
    // alone and waits for its next call.
    if (loading.is_none() || !py::bool_(py::getattr(loading, "loaded", py::bool_(false)))) return;
    py::object texture = img.attr("texture");
    if (texture.is_none()) return;
    const long w = py::int_(texture.attr("width")).cast<long>();
    const long h = py::int_(texture.attr("height")).cast<long>();
    if (w == 0 || h == 0) return;
    // For a 120 KB picture of 800 by 600 the label ends up with three lines: the name in bold,
    // "120 KB" and "800x600 px".
    self.attr("info_text") = py::object(self.attr("_file_info")) + py::str("\n{}x{} px").format(w, h);
}

// Runs when preview_source changes, which includes its return to the empty string when the
// selection is cleared.
void update_preview_source(py::object self, const py::args&) {
    py::object img = self.attr("preview_img");
    img.attr("source") = self.attr("preview_source");
    img.attr("reload")();
}

void update_preview_visibility(py::object self, const py::args&) {
    // The picture is dimmed, not hidden, while nothing is selected.
    self.attr("preview_img").attr("opacity") = py::bool_(self.attr("preview_visible")) ? 1.0 : 0.25;
    // Follows selected_path and not preview_visible, so callers must set selected_path first.
    self.attr("btn_use").attr("disabled") = py::str(self.attr("selected_path")).cast<std::string>().empty();
}

// A canvas instruction does not follow its widget by itself, so the rounded background is moved
// and resized along with the container.
void update_preview_bg(py::object self, const py::args&) {
    py::object container = self.attr("preview_container");
    py::object bg = self.attr("_preview_bg");
    bg.attr("pos") = container.attr("pos");
    bg.attr("size") = container.attr("size");
}

// Tests the file again, since it may have been deleted after it was selected; then no event is
// sent. It does not dismiss the popup itself.
void on_use_this_image(py::object self, const py::args&) {
    py::object path = self.attr("selected_path");
    if (is_supported(path)) self.attr("dispatch")("on_choose", path);
}

// Builds the scrolling list and leaves file_scroll and file_grid on the picker, where
// populate_files and scroll_to_top find them.
py::object build_list_side(const py::object& self) {
    py::object none = py::none();
    py::list scroll_type;
    scroll_type.append("content");
    // With both entries the list can be moved by dragging the rows as well as the bar.
    scroll_type.append("bars");
    py::object left = module_global("BoxLayout")(py::arg("orientation") = "vertical",
                                                 py::arg("size_hint") = py::make_tuple(0.5, 1),
                                                 py::arg("spacing") = tk::dp(6));
    py::object scroll = module_global("ScrollView")(
        py::arg("size_hint") = py::make_tuple(1, 1), py::arg("do_scroll_x") = false, py::arg("do_scroll_y") = true,
        py::arg("scroll_type") = scroll_type,
        py::arg("bar_width") = tk::dp(10), py::arg("bar_inactive_color") = py::make_tuple(0.5, 0.5, 0.5, 0.6),
        py::arg("bar_color") = py::make_tuple(0.8, 0.8, 0.8, 0.9));
    py::object grid = module_global("GridLayout")(py::arg("cols") = 1, py::arg("size_hint_y") = none,
                                                  py::arg("spacing") = tk::dp(2), py::arg("padding") = tk::dp(2));
    // The grid grows with its rows. Together with the empty size_hint_y this makes it taller than
    // the ScrollView when the list is long, and without that there would be nothing to scroll.
    grid.attr("bind")(py::arg("minimum_height") = grid.attr("setter")("height"));
    scroll.attr("add_widget")(grid);
    left.attr("add_widget")(scroll);
    self.attr("file_scroll") = scroll;
    self.attr("file_grid") = grid;
    return left;
}

// Builds the preview, the info label and the two buttons. preview_container, _preview_bg,
// preview_img, info_label and btn_use are left on the picker for the update methods, which
// therefore cannot run before this has returned.
py::object build_preview_side(const py::object& self) {
    py::object right = module_global("BoxLayout")(py::arg("orientation") = "vertical", py::arg("spacing") = tk::dp(8),
                                                  py::arg("size_hint") = py::make_tuple(0.5, 1));
    py::object container = module_global("BoxLayout")(py::arg("size_hint") = py::make_tuple(1, 0.6));
    py::object canvas = container.attr("canvas").attr("before");
    add_to(canvas, module_global("Color")(0.2, 0.2, 0.2, 1));
    self.attr("_preview_bg") = add_to(canvas, module_global("RoundedRectangle")(
                                                  py::arg("pos") = container.attr("pos"),
                                                  py::arg("size") = container.attr("size"),
                                                  py::arg("radius") = numbers({12})));
    self.attr("preview_container") = container;
    bind_each(container, {{"pos", self.attr("_update_preview_bg")}, {"size", self.attr("_update_preview_bg")}});
    // A picked file is a picture from outside: it comes in as every avatar does, without a fallback.
    py::object img = module_global("RobustImage")(py::arg("fit_mode") = "contain", py::arg("mipmap") = true,
                                                 py::arg("opacity") = 0.25, py::arg("size_hint") = py::make_tuple(1, 1),
                                                 py::arg("anim_delay") = 1);
    self.attr("preview_img") = img;
    // Loading may finish well after the 0.1 s call of select_path, and this event then supplies
    // the pixel size.
    bind_each(img, {{"on_load", self.attr("_update_dimensions_later")}});
    container.attr("add_widget")(img);
    right.attr("add_widget")(container);

    py::object label = module_global("Label")(py::arg("markup") = true, py::arg("size_hint") = py::make_tuple(1, 0.2),
                                              py::arg("font_size") = self.attr("font_size"),
                                              py::arg("halign") = "center", py::arg("valign") = "middle");
    bind_each(label, {{"size", py::cpp_function(&set_label_wrap, py::name("wrap_at_width"))}});
    self.attr("info_label") = label;
    right.attr("add_widget")(label);

    py::dict centred;
    centred["center_x"] = 0.5;
    py::object buttons = module_global("BoxLayout")(py::arg("size_hint") = py::make_tuple(0.6, 0.1),
                                                    py::arg("spacing") = tk::dp(10), py::arg("pos_hint") = centred);
    py::object button = module_global("RoundedButtonImg");
    py::object cancel = button(py::arg("text") = in_language(self, kCancel), py::arg("size_hint") = py::make_tuple(0.5, 1),
                               py::arg("font_size") = self.attr("font_size"), py::arg("on_release") = self.attr("dismiss"));
    py::object use = button(py::arg("text") = in_language(self, kSelect), py::arg("size_hint") = py::make_tuple(0.5, 1),
                            py::arg("font_size") = self.attr("font_size"), py::arg("disabled") = true,
                            py::arg("on_release") = self.attr("on_use_this_image"));
    self.attr("btn_use") = use;
    self.attr("_closing_buttons") = py::list();  // the buttons that close it, as the game's popups keep them
    // Only the cancel button goes in; the select button sends on_choose and is kept as btn_use.
    self.attr("_closing_buttons").attr("append")(cancel);
    buttons.attr("add_widget")(cancel);
    buttons.attr("add_widget")(use);
    right.attr("add_widget")(buttons);
    return right;
}

// None and an empty value both give the fallback, so title="" still shows the default title.
py::object given_text_or(const py::object& value, py::object fallback) {
    return value.is_none() || !py::bool_(value) ? std::move(fallback) : value;
}

// The order here is fixed: the picker's arguments leave kwargs, the base is built, the plain
// attributes are set, then the widgets that read them, then the bindings that need the widgets,
// and last the file list.
void init_picker(py::object self, py::dict kwargs, const tk::SuperInit& super_init, double default_font_size) {
    py::object start_path = tk::pop_keyword(kwargs, "start_path", py::none());
    py::object title = tk::pop_keyword(kwargs, "title", py::none());
    py::object language = tk::pop_keyword(kwargs, "language", py::none());
    py::object font_size = tk::pop_keyword(kwargs, "font_size", py::float_(default_font_size));
    py::object size_hint = tk::pop_keyword(kwargs, "size_hint", py::make_tuple(1, 1));
    super_init(self, kwargs);
    self.attr("title") = given_text_or(title, py::str(kDefaultTitle));
    self.attr("language") = given_text_or(language, py::str("ENG"));
    self.attr("font_size") = font_size;
    self.attr("size_hint") = size_hint;
    // A touch outside the popup does not close it.
    self.attr("auto_dismiss") = false;
    // A start path that is missing, empty or not a folder is dropped without a message in favour
    // of the working directory.
    const bool usable_start = !start_path.is_none() && py::bool_(start_path) && is_folder(start_path);
    self.attr("current_path") = usable_start ? start_path : module_global("os").attr("getcwd")();
    self.attr("_file_info") = py::str("");

    py::object root = module_global("GridLayout")(py::arg("cols") = 2, py::arg("spacing") = tk::dp(2),
                                                  py::arg("padding") = tk::dp(2));
    root.attr("add_widget")(build_list_side(self));
    root.attr("add_widget")(build_preview_side(self));
    self.attr("content") = root;
    // Bound only now, since these handlers reach for preview_img, btn_use and info_label.
    bind_each(self, {{"preview_source", self.attr("_update_preview_source")},
                     {"preview_visible", self.attr("_update_preview_visibility")},
                     {"info_text", py::cpp_function(&show_info_text, py::name("show_info_text"))}});

    self.attr("info_text_default") = in_language(self, kIdleHint);
    self.attr("info_text") = self.attr("info_text_default");
    // Needed for English: info_text already has the English hint as its default, so the assignment
    // above is no change, no event fires, and the label would stay blank.
    show_info_text(self, self.attr("info_text"));
    // Comes last, so a failed or empty listing can replace the idle hint.
    self.attr("_populate_files")();
}

}  // namespace

void declare_avatar_picker(py::module_& m) {
    // Both names go into the module first: Popup is the base class below, and the build functions
    // look up GridLayout there by name.
    m.attr("Popup") = import_name("kivy.uix.popup", "Popup");
    m.attr("GridLayout") = import_name("kivy.uix.gridlayout", "GridLayout");
    // Worked out once at declaration and captured by the constructor; pickers that are given no
    // font_size share it.
    const double default_font_size = m.attr("sp")(16).cast<double>();
    tk::ClassBuilder picker("AvatarPicker", py::str(m.attr("__name__")), {m.attr("Popup")});
    // Kivy requires a default handler on the class for each name in __events__, hence the
    // on_choose below that does nothing. Users of the picker bind their own.
    picker.attribute("__events__", py::make_tuple("on_choose"))
        .attribute("selected_path", text_property(""))
        .attribute("preview_source", text_property(""))
        .attribute("info_text", text_property(kIdleHint.english))
        .attribute("preview_visible", flag_property(false))
        .init_with_positional({"start_path", "title", "language", "font_size", "size_hint"},
                              [default_font_size](py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
                                  init_picker(std::move(self), std::move(kwargs), super_init, default_font_size);
                              })
        .method("_populate_files", &populate_files)
        .method("_go_to_folder", &go_to_folder, py::arg("self"), py::arg("folder_path"))
        .method("_select_path", &select_path, py::arg("self"), py::arg("path"))
        .method("_update_preview_bg", &update_preview_bg)
        .method("_update_dimensions_later", &update_dimensions_later)
        .method("_update_preview_source", &update_preview_source)
        .method("_update_preview_visibility", &update_preview_visibility)
        .method("on_open", [](py::object self, const py::args&) { schedule_scroll_to_top(self); })
        .method("on_use_this_image", &on_use_this_image)
        .method("on_choose", [](py::object, const py::object&) {}, py::arg("self"), py::arg("path"));
    m.attr("AvatarPicker") = picker.build();
}

}  // namespace quorv::widgetset
