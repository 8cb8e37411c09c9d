// VideoCard: a pressable card for one video; releasing it closes its popup and opens the
// video's address.
#include <algorithm>

#include "quorvan/handler_guard.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popups.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/class_builder.hpp"
#include "toolkit/metrics.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::popups {

namespace {

namespace tk = quorv::toolkit;

// Kivy turns the text into red, green, blue and alpha from 0 to 1: "#CC0000" gives 0.8, 0, 0 and
// 1.
py::object hex_colour(const char* hex) { return import_name("kivy.utils", "get_color_from_hex")(hex); }

double font_size() { return screen_attr("font_size").cast<double>(); }

// Takes the argument out of kwargs, because what is left there goes on to the Kivy constructor,
// which does not know these names. Only a missing name raises; None given explicitly passes.
py::object required(py::dict& kwargs, const char* name) {
    if (!kwargs.contains(name)) throw py::type_error(std::string("VideoCard() missing required argument '") + name + "'");
    return kwargs.attr("pop")(name);
}

// A canvas rectangle does not follow its widget, so each move or resize of the card copies its
// position and size here. The arguments Kivy passes are ignored.
void update_bg(const py::object& self, const py::args&) {
    py::object bg = self.attr("_bg");
    bg.attr("pos") = self.attr("pos");
    bg.attr("size") = self.attr("size");
}

void update_text_wrap(const py::object& self, const py::args&) {
    // The text gets what the thumbnail column and two font sizes of room leave: a card 400 wide
    // with a thumbnail of 50 and a font size of 16 gives 400 - 50 - 32 = 318. A card too narrow
    // gives 0, not a negative width. None leaves the height free, so long text wraps onto more
    // lines.
    const double width = self.attr("width").cast<double>() - self.attr("_thumb_w").cast<double>() - 2 * font_size();
    py::tuple text_size = py::make_tuple(std::max(0.0, width), py::none());
    self.attr("title_lbl").attr("text_size") = text_size;
    py::object subtitle = self.attr("subtitle_lbl");
    subtitle.attr("text_size") = text_size;
    // A label normally redraws its texture later, so without this call texture_size would still
    // describe the old wrapping. Its second item is the height.
    subtitle.attr("texture_update")();
    subtitle.attr("height") = subtitle.attr("texture_size")[py::int_(1)];
}

void open_card_url(const py::object& card, const py::args&) {
    // This runs from the clock after on_card_release has returned, so that handler's guard no
    // longer covers it and it needs its own.
    guarded("VideoCard", [&] { global("open_urls")(card.attr("url")); });
}

void on_card_release(const py::object& self, const py::args&) {
    guarded("VideoCard", [&] {
        py::object url = self.attr("url");
        // A card without an address does nothing at all: its popup stays open too.
        if (url.is_none() || !py::bool_(url)) return;
        py::object popup = self.attr("parent_popup");
        if (!popup.is_none()) popup.attr("dismiss")();
        // The address is read when the page opens.
        tk::schedule_once(tk::bind_partial(py::cpp_function(&open_card_url, py::name("open_video")), self), 0.1);
    });
}

// Without a source, None or empty, a red play sign at twice the font size stands in for the
// picture.
py::object thumbnail(const py::object& thumb_source) {
    if (!thumb_source.is_none() && py::bool_(thumb_source)) {
        return global("Image")(py::arg("source") = thumb_source, py::arg("fit_mode") = "contain");
    }
    return global("Label")(py::arg("text") = "▶", py::arg("font_size") = 2 * font_size(),
                           py::arg("color") = hex_colour("#CC0000"));
}

// Kivy aligns text within text_size, so the left alignment shows only once update_text_wrap has
// given the label a width.
py::object card_label(const py::object& text, const char* colour, double size) {
    return global("Label")(py::arg("text") = text, py::arg("halign") = "left", py::arg("valign") = "middle",
                           py::arg("color") = hex_colour(colour), py::arg("font_size") = size);
}

void init_card(py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
    py::object title = required(kwargs, "title");
    py::object subtitle = required(kwargs, "subtitle");
    py::object url = required(kwargs, "url");
    py::object parent_popup = tk::pop_keyword(kwargs, "parent_popup", py::none());
    py::object thumb_source = tk::pop_keyword(kwargs, "thumb_source", py::none());
    // The scale applies before the conversion to pixels: a SPACING_SIZE of 10 at scale 1.5 is 15
    // dp, which is 30 pixels on a screen of density 2.
    const double spacing = tk::dp(global("SPACING_SIZE").cast<double>() * screen_attr("scale").cast<double>());
    kwargs["orientation"] = "horizontal";
    kwargs["spacing"] = spacing;
    kwargs["padding"] = spacing;
    kwargs["size_hint_x"] = 1;
    // The card's own arguments must be out of kwargs by now, and the canvas and children used
    // below exist only after this call. The four layout values set above replace any the caller
    // gave.
    super_init(self, kwargs);

    self.attr("url") = url;
    self.attr("parent_popup") = parent_popup;
    self.attr("_thumb_w") = tk::dp(50);

    py::module_ graphics = py::module_::import("kivy.graphics");
    py::object before = self.attr("canvas").attr("before");
    // The colour applies to what is drawn after it, so it is added before the rectangle;
    // canvas.before puts both behind the card's children.
    before.attr("add")(graphics.attr("Color")(*hex_colour("#CCCCCC")));
    py::list radius;
    for (int corner = 0; corner < 4; ++corner) radius.append(font_size());
    self.attr("_bg") = graphics.attr("RoundedRectangle")(py::arg("pos") = self.attr("pos"),
                                                         py::arg("size") = self.attr("size"), py::arg("radius") = radius);
    before.attr("add")(self.attr("_bg"));
    self.attr("bind")(py::arg("pos") = self.attr("_update_bg"), py::arg("size") = self.attr("_update_bg"));

    // With no size hint the column keeps the thumbnail's width, and the text box beside it takes
    // the rest.
    py::object column = global("BoxLayout")(py::arg("size_hint_x") = py::none(), py::arg("width") = self.attr("_thumb_w"));
    column.attr("add_widget")(thumbnail(thumb_source));
    self.attr("add_widget")(column);

    py::object text_box = global("BoxLayout")(py::arg("orientation") = "vertical", py::arg("spacing") = spacing,
                                              py::arg("size_hint_x") = 1);
    self.attr("text_box") = text_box;
    self.attr("title_lbl") = card_label(title, "#111111", 1.2 * font_size());
    self.attr("subtitle_lbl") = card_label(subtitle, "#444444", font_size());
    text_box.attr("add_widget")(self.attr("title_lbl"));
    text_box.attr("add_widget")(self.attr("subtitle_lbl"));
    self.attr("add_widget")(text_box);

    // Bound only now because the handler reads both labels. The direct call wraps the text for the
    // present width, since the binding fires only when the width changes.
    self.attr("bind")(py::arg("width") = self.attr("_update_text_wrap"));
    self.attr("_update_text_wrap")();
    global("bind_debounced_once")(self, "on_release", self.attr("_on_card_release"), py::arg("min_interval") = 2);
}

}  // namespace

void declare_video_card(py::module_&) {
    // ButtonBehavior comes before BoxLayout so that it handles a touch first and can raise
    // on_release. Both are looked up as globals, so they must be there before this runs.
    tk::ClassBuilder builder("VideoCard", kModuleName, {global("ButtonBehavior"), global("BoxLayout")});
    // The order of these names is the order of positional arguments; init_card then finds each one
    // in kwargs by its name.
    builder.init_with_positional({"title", "subtitle", "url", "parent_popup", "thumb_source"}, &init_card)
        .method("_update_bg", &update_bg, py::arg("self"))
        .method("_update_text_wrap", &update_text_wrap, py::arg("self"))
        .method("_on_card_release", &on_card_release, py::arg("self"));
    bind_class(builder.build());
}

}  // namespace quorv::quorvan::popups
