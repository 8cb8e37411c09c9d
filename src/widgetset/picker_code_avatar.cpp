// The picker, code-entry and avatar classes as the module declares them when it loads:
// bases, properties, the picker's event, class constants and the converter's error type.
#include "toolkit/class_builder.hpp"
#include "toolkit/metrics.hpp"
#include "widgetset/class_declaration.hpp"
#include "widgetset/declarations.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;

void declare_avatar_picker(py::module_& m) {
    m.attr("os") = py::module_::import("os");
    m.attr("Popup") = import_name("kivy.uix.popup", "Popup");
    m.attr("GridLayout") = import_name("kivy.uix.gridlayout", "GridLayout");
    m.attr("AVATAR_EXTS") = text_set({".png", ".jpg", ".jpeg", ".webp", ".bmp", ".gif", ".tif", ".tiff", ".zip"});
    declare_class(m, "FileRow", {m.attr("Label")});
    tk::ClassBuilder picker("AvatarPicker", py::str(m.attr("__name__")), {m.attr("Popup")});
    picker.attribute("__events__", py::make_tuple("on_choose"))
        .attribute("selected_path", text_property(""))
        .attribute("preview_source", text_property(""))
        .attribute("info_text", text_property("Select an image file to preview."))
        .attribute("preview_visible", flag_property(false))
        .method("on_choose", [](py::object, const py::object&) {}, py::arg("self"), py::arg("path"));
    m.attr("AvatarPicker") = picker.build();
}

void declare_entries(py::module_& m) {
    declare_class(m, "PasswordField", {m.attr("BoxLayout")},
                  {{"revealed", flag_property(false)}, {"mask_char", text_property("*")}, {"auto_font_scale", number_property(0.4)}});
    declare_class(m, "ScalableCheckBox", {m.attr("Widget")},
                  {{"active", flag_property(false)},
                   {"box_color", list_property(numbers({0.9, 0.9, 0.1, 1}))},
                   {"fill_color", list_property(numbers({0.9, 0.9, 0.1, 0.5}))},
                   {"check_color", list_property(numbers({0.2, 0.8, 0.2, 1}))},
                   {"disabled_color", list_property(numbers({0.6, 0.6, 0.6, 1}))},
                   {"border_width_dp", number_property(2.0)},
                   {"padding_ratio", number_property(0.18)},
                   {"group", text_property("")}});
    declare_class(m, "RobustImage", {m.attr("AsyncImage")},
                  {{"fallback_source", text_property("")}, {"_in_fallback", flag_property(false)}});
    declare_class(m, "_DigitInner", {m.attr("_BareTextInput")});
    declare_class(m, "DigitBox", {m.attr("RoundedInput")}, {{"index", integer_property(0)}});
    declare_class(m, "VerificationCodeInput", {m.attr("BoxLayout")},
                  {{"code_length", integer_property(6)},
                   {"font_size", number_property(tk::dp(28))},
                   {"box_spacing", number_property(tk::dp(10))},
                   {"box_size_ratio", number_property(0.12)},
                   {"text_color", list_property(numbers({1, 1, 1, 1}))},
                   {"background_color", list_property(numbers({0.15, 0.18, 0.25, 1}))},
                   {"cursor_color", list_property(numbers({1, 1, 1, 1}))}});
}

void declare_avatar_converter(py::module_& m) {
    m.attr("io") = py::module_::import("io");
    m.attr("zipfile") = py::module_::import("zipfile");
    m.attr("Path") = import_name("pathlib", "Path");
    m.attr("CoreImage") = import_name("kivy.core.image", "Image");
    for (const char* name : {"Fbo", "ClearColor", "ClearBuffers"}) m.attr(name) = import_name("kivy.graphics", name);
    declare_class(m, "AvatarImageError", {py::reinterpret_borrow<py::object>(PyExc_ValueError)});
    declare_class(m, "AvatarImageUpload", {tk::object_type()},
                  {{"MAX_AVATAR_SIZE", py::int_(256)},
                   {"MAX_GIF_FRAMES", py::int_(20)},
                   {"ALLOWED_FRAME_EXTS", text_set({".png", ".jpg", ".jpeg", ".bmp", ".gif"})}});
}

}  // namespace

void declare_picker_code_avatar(py::module_& m) {
    declare_avatar_picker(m);
    declare_entries(m);
    declare_avatar_converter(m);
}

}  // namespace quorv::widgetset
