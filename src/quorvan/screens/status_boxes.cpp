// The called-suit, trump and score boxes of the top bar, and the message line across the table.
#include "core/table/table_geometry.hpp"
#include "quorvan/handler_guard.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/screens/table_build.hpp"
#include "toolkit/callbacks.hpp"

namespace quorv::quorvan::screens {

namespace {

// One box of the top bar. box, caption and tile are the names the widgets are kept under, while
// caption_text is the name of the global that holds the caption's text.
struct StatusBox {
    const char* box;
    const char* caption;
    const char* caption_text;
    const char* tile;
    bool shows_score;
};

constexpr StatusBox kStatusBoxes[] = {
    {"called_box", "called_label", "call_label_text", "called_img", false},
    {"trump_box", "trump_label", "trump_label_text", "trump_img", false},
    {"score_box", "score_label", "score_label_text", "score_label_2", true},
};

// A flat, always disabled button, used only for its look.
py::object tile(const StatusBox& status, const py::object& font_size) {
    py::kwargs settings;
    settings["size_hint"] = py::make_tuple(1, 0.5);
    settings["flat_bg"] = true;
    settings["flat_disabled_color"] = global("flat_img_disabled_color");
    // The score tile shows text, empty at first; the other two show a picture, starting from
    // EMPTY_IMAGE, and are given no font size or colour.
    if (status.shows_score) {
        settings["text"] = "";
        settings["font_size"] = font_size;
        settings["color"] = global("score_label_color");
    } else {
        settings["image_source"] = global("EMPTY_IMAGE");
    }
    return global("RoundedButtonImg")(**settings);
}

// The bar's own height: Kivy's for a widget whose height no hint sets.
constexpr double kMessageBarHeight = 100;

double number(const py::handle& widget, const char* name) { return widget.attr(name).cast<double>(); }

// Grows the message bar where the calling row beneath would cover its text.
void fit_message_bar(const py::object& root, double margin, const py::args&) {
    // root and margin are fixed in advance by keep_message_above_calling_row. The trailing
    // arguments take the widget and value that Kivy passes to a bound function; they go unused
    // because every figure is read afresh from root.
    guarded("fit_message_bar", [&] {
        py::object bar = root.attr("message_bar");
        const double text_height = py::sequence(root.attr("message_label").attr("texture_size"))[1].cast<double>();
        // Positive when the row reaches above the bar's lower edge. On a root 1000 high the row
        // starts at 215 and is 80 high, so its top is 295; the bar starts at 285, and the overlap
        // is 10.
        const double overlap = number(root.attr("calling_layout"), "top") - number(bar, "y");
        // No binding made below watches the bar's height, so this write does not itself call the
        // function again.
        bar.attr("height") = quorv::table::message_bar_height(kMessageBarHeight, text_height, overlap, margin);
    });
}

py::object initial_message() {
    // The update notice wins when it has any text; when it is empty or None, the award message is
    // shown instead.
    py::object update_notice = global("app_version_msg");
    return py::bool_(update_notice) ? update_notice : global("exp_award_msg");
}

}  // namespace

// Makes the three boxes, each with its caption above its tile, and names them without giving them
// a parent.
void TableBuild::build_status_boxes() const {
    for (const StatusBox& status : kStatusBoxes) {
        py::object box = name(status.box, global("BoxLayout")(py::arg("orientation") = "vertical",
                                                              py::arg("size_hint") = py::make_tuple(0.1, 1),
                                                              py::arg("spacing") = gap_));
        py::object caption = name(status.caption,
                                  global("RoundedLabel")(py::arg("text") = global(status.caption_text),
                                                         py::arg("font_size") = font_size_,
                                                         py::arg("size_hint") = py::make_tuple(1, 0.5),
                                                         py::arg("padding") = py::make_tuple(0, 0),
                                                         py::arg("color") = global("bn_text_color")));
        caption.attr("set_bg_color")(global("button_color"));
        py::object shown = name(status.tile, tile(status, font_size_));
        shown.attr("disabled") = true;
        box.attr("add_widget")(caption);
        box.attr("add_widget")(shown);
    }
}

void TableBuild::build_message_bar() const {
    // The height hint is None so that the bar keeps a height of its own, which fit_message_bar can
    // then set; with a hint, the layout would overwrite it.
    py::object bar = name("message_bar",
                          global("GridLayout")(py::arg("cols") = 3, py::arg("rows") = 1, py::arg("padding") = gap_,
                                               py::arg("spacing") = gap_, py::arg("size_hint") = py::make_tuple(1, py::none()),
                                               py::arg("pos_hint") = hints({{"center_x", 0.5}, {"y", 0.285}})));
    // Two spacers of 0.3 around the message's 0.4 fill the width and keep the message in the
    // middle.
    auto spacer = [this] {
        return global("Label")(py::arg("text") = "", py::arg("font_size") = font_size_,
                               py::arg("size_hint") = py::make_tuple(0.3, 1));
    };
    py::object left = spacer();
    // Server notices and table messages are shown as they are: plain text, never markup.
    py::object message = name("message_label",
                              global("Label")(py::arg("text") = initial_message(), py::arg("font_size") = font_size_,
                                              py::arg("bold") = true, py::arg("color") = global("window_text_color"),
                                              py::arg("size_hint") = py::make_tuple(0.4, 1), py::arg("markup") = false));
    py::object right = spacer();
    for (const py::object& cell : {left, message, right}) bar.attr("add_widget")(cell);
    root_.attr("add_widget")(bar);
}

// Call it after both the message bar and the calling row are on the root, since it looks them up
// there. One shared function serves every trigger: a new text size, a move of the bar, and a move
// or resize of the row. Kivy calls it only when one of these changes, so binding alone does not
// fit the bar.
void TableBuild::keep_message_above_calling_row() const {
    py::object fit = toolkit::bind_partial(py::cpp_function(&fit_message_bar), root_, gap_);
    root_.attr("message_label").attr("bind")(py::arg("texture_size") = fit);
    root_.attr("message_bar").attr("bind")(py::arg("y") = fit);
    root_.attr("calling_layout").attr("bind")(py::arg("y") = fit, py::arg("height") = fit);
}

}  // namespace quorv::quorvan::screens
