// SplashScreen: shown while the application starts; the site link, the animated logo and
// whether the server answered when the program loaded.
#include "quorvan/app/app.hpp"
#include "quorvan/pending_areas.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/texts.hpp"
#include "toolkit/class_builder.hpp"

namespace quorv::quorvan::app {

namespace {

constexpr Bilingual kConnected{"Connected to server, loading the game...", "顺利连接到服务器，加载游戏。。。"};
constexpr Bilingual kOffline{"Cannot connect to server. \nPlay in offline mode.",
                             "没法连接到服务器。\n离线模式下有些功能不可用。"};

// A pos_hint centred across the parent, with y as a fraction of its height counted from the
// bottom: the link at 0.8 sits above the logo at 0.5 and the status line at 0.2.
py::dict centred_at(double y) {
    py::dict hint;
    hint["center_x"] = 0.5;
    hint["center_y"] = y;
    return hint;
}

// Twice the global size, so a FONT_SIZE of 16 gives 32; the link and the status line share it.
py::object font_size() { return global("FONT_SIZE") * py::int_(2); }

// Limits the text to the label's width and leaves its height open, so long text breaks into more
// lines instead of running past the sides.
void wrap_to_width(const py::object& label, const py::object& width) {
    label.attr("text_size") = py::make_tuple(width, py::none());
}

// Centred lines that wrap at the label's width, so a narrow window keeps the text in view.
void wrap_centred(const py::object& label) {
    // halign places lines within text_size, so it depends on the width binding that follows.
    label.attr("halign") = "center";
    // The binding runs at each width change, so the wrapping follows the layout's first sizing and
    // later window resizes.
    label.attr("bind")(py::arg("width") = py::cpp_function(&wrap_to_width, py::name("wrap_to_width")));
}

py::object link_label(const py::object& dp) {
    py::list orange;
    for (double part : {1.0, 0.4, 0.0, 1.0}) orange.append(part);
    py::object label = global("HyperlinkLabel")(
        py::arg("link_color") = orange, py::arg("markup") = true, py::arg("font_size") = font_size(),
        py::arg("size_hint") = py::make_tuple(1, py::none()), py::arg("height") = dp(40),
        py::arg("pos_hint") = centred_at(0.8));
    wrap_centred(label);
    py::object site = global("SITE_BASE_URL");
    // The label is created without text; the site address serves as both arguments here, and a
    // label class lacking set_link_text stays blank.
    if (auto set_link_text = defined_member(label, "set_link_text")) (*set_link_text)(site, site);
    return label;
}

// The empty size_hint keeps the layout from resizing the image, so the 200 by 200 dp size holds;
// contain fits the picture inside it without distorting it.
py::object logo(const py::object& dp) {
    py::object source = global("must_find")(global("img_path") / py::str("icon_l.zip"));
    return global("AsyncImage")(py::arg("source") = source,
                                py::arg("size_hint") = py::make_tuple(py::none(), py::none()),
                                py::arg("size") = py::make_tuple(dp(200), dp(200)),
                                py::arg("pos_hint") = centred_at(0.5), py::arg("fit_mode") = "contain");
}

// isConnected is read once, while the screen is built; a connection made or lost later does not
// change this text.
py::object status_label(const py::object& dp) {
    py::str text = localized(py::bool_(global("isConnected")) ? kConnected : kOffline);
    py::object label = global("Label")(py::arg("text") = text, py::arg("font_size") = font_size(),
                                       py::arg("size_hint") = py::make_tuple(1, py::none()), py::arg("height") = dp(40),
                                       py::arg("pos_hint") = centred_at(0.2));
    wrap_centred(label);
    return label;
}

// The base initialiser runs first, because the widget must be set up before attributes are set on
// it and children added.
void init_splash(py::object self, py::dict kwargs, const toolkit::SuperInit& super_init) {
    super_init(self, kwargs);
    py::object dp = global("dp");
    py::object spacing = dp(global("SPACING_SIZE"));
    py::object layout = global("ColoredBoxLayout")(py::arg("orientation") = "vertical", py::arg("padding") = spacing,
                                                   py::arg("spacing") = spacing,
                                                   py::arg("bg_color") = py::make_tuple(0.26, 0.32, 0.51, 0.8));
    // A FloatLayout honours the vertical pos_hint of its children, which a vertical box would
    // replace with its own stacking.
    py::object frame = global("FloatLayout")(py::arg("size_hint") = py::make_tuple(0.5, 0.5),
                                             py::arg("pos_hint") = centred_at(0.5));
    frame.attr("add_widget")(link_label(dp));
    // Kept on the screen as well as in the frame, so the logo can be reached by name after
    // construction.
    self.attr("logo_splash") = logo(dp);
    frame.attr("add_widget")(self.attr("logo_splash"));
    frame.attr("add_widget")(status_label(dp));
    layout.attr("add_widget")(frame);
    self.attr("add_widget")(layout);
}

}  // namespace

// Screen is read when this runs, so that global must be bound before the class is registered.
void register_splash(py::module_&) {
    toolkit::ClassBuilder builder("SplashScreen", kModuleName, {global("Screen")});
    builder.init(&init_splash);
    bind_class(builder.build());
}

}  // namespace quorv::quorvan::app
