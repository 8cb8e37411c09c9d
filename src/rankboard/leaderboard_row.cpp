// LeaderboardRow: rank, player, level, score and status cells on a rounded background.
#include <string>

#include "rankboard/rankboard.hpp"
#include "toolkit/kivy_values.hpp"
#include "toolkit/metrics.hpp"

namespace quorv::rankboard {

namespace {

namespace tk = quorv::toolkit;

// Draws one leaderboard entry as five labels over a rounded background. init_row creates the
// background and the cells, then binds the data properties to _refresh, which rewrites the texts
// and the background colour from their current values. Moves and size changes go to _update_bg,
// and fonts and text colours come separately through set_styles. The cells live as attributes
// under the names in this array, whose order is also their order from left to right.
constexpr const char* kCells[] = {"_lbl_rank", "_lbl_player", "_lbl_level", "_lbl_score", "_lbl_status"};

// `w` is the cell's share of the row's width. Left-aligned text gets a small side padding so that
// it does not touch the cell's edge.
py::object make_cell(py::object, py::object text, py::object w, py::object halign, py::object markup) {
    py::object label = module_name("Label")(py::arg("text") = text, py::arg("size_hint") = py::make_tuple(w, 1),
                                            py::arg("halign") = halign, py::arg("valign") = "middle",
                                            py::arg("markup") = markup);
    if (py::str(halign).cast<std::string>() == "left") label.attr("padding") = py::make_tuple(tk::dp(6), 0);
    return label;
}

// Kivy aligns text inside text_size, so without this width halign would show no effect. The None
// height leaves the text unbounded downwards: a long name wraps onto more lines.
void sync_label_text(py::object, py::object lb, const py::args&) {
    lb.attr("text_size") = py::make_tuple(lb.attr("width"), py::none());
}

// RoundedRectangle takes a list of corner radii, and a single entry serves for the four corners.
py::list radius_list(const py::object& self) {
    py::list radius;
    radius.append(self.attr("radius"));
    return radius;
}

// Bound to pos, size and radius. The rectangle uses its own coordinates and would stay behind if
// the row moved without this.
void update_bg(py::object self, const py::args&) {
    py::object rect = self.attr("_bg_rect");
    rect.attr("pos") = self.attr("pos");
    rect.attr("size") = self.attr("size");
    rect.attr("radius") = radius_list(self);
}

// Compares with Python equality, so a rank of 1.0 counts as 1 while 1.5 matches none of the medal
// ranks.
bool equals(const py::handle& value, int number) { return value.equal(py::int_(number)); }

// Gives just the opening tag; refresh adds the closing one and takes the empty string as the sign
// for plain text.
py::str rank_color_tag(py::object self) {
    py::object rank = self.attr("rank");
    if (equals(rank, 1)) return py::str("[color=FFD700]");
    if (equals(rank, 2)) return py::str("[color=C0C0C0]");
    if (equals(rank, 3)) return py::str("[color=CD7F32]");
    return py::str("");
}

// Case does not matter: "ONLINE" shows as Online. Other text, the empty string included, shows as
// Offline.
py::str status_markup(py::object self) {
    const bool online = py::str(self.attr("status")).attr("lower")().equal(py::str("online"));
    return py::str(online ? "[color=00FF88]Online[/color]" : "[color=AAAAAA]Offline[/color]");
}

// The user's own row wins over the alternating colours, so it stands out on odd and even positions
// alike. The three colours are not bound to _refresh, so a changed one appears at the next
// refresh.
py::object choose_bg(py::object self) {
    if (py::bool_(self.attr("is_me"))) return self.attr("me_bg");
    return self.attr(py::bool_(self.attr("_alt")) ? "alt_bg" : "row_bg");
}

// Rewrites the whole row whichever property changed, so it needs the background colour and the
// five cells to exist.
void refresh(py::object self, const py::args&) {
    self.attr("_bg_color").attr("rgba") = choose_bg(self);
    py::str tag = rank_color_tag(self);
    py::object rank_cell = self.attr("_lbl_rank");
    py::str rank_text = py::str(self.attr("rank"));
    // Rank 2 becomes "[color=C0C0C0]2[/color]" with markup on, and rank 7 becomes plain "7" with
    // markup off. Both branches set the flag because a row's rank can change between the two
    // kinds.
    if (py::len(tag) > 0) {
        rank_cell.attr("markup") = true;
        rank_cell.attr("text") = py::str("{}{}[/color]").format(tag, rank_text);
    } else {
        rank_cell.attr("markup") = false;
        rank_cell.attr("text") = rank_text;
    }
    // The player cell is built with markup off, so square brackets in a name are shown as typed
    // and cannot restyle the text.
    self.attr("_lbl_player").attr("text") = self.attr("player");
    self.attr("_lbl_level").attr("text") = py::str(self.attr("level"));
    self.attr("_lbl_score").attr("text") = self.attr("score");
    self.attr("_lbl_status").attr("text") = status_markup(self);
}

// Styles given so far; a style never given leaves the cells' own.
void apply_styles(py::object self) {
    // These two are no declared properties of the row and exist only once set_styles has stored
    // them, hence the None default.
    py::object font_sp = py::getattr(self, "font_sp", py::none());
    py::object text_color = py::getattr(self, "text_color", py::none());
    for (const char* name : kCells) {
        py::object cell = self.attr(name);
        if (!font_sp.is_none()) cell.attr("font_size") = font_sp;
        if (!text_color.is_none()) cell.attr("color") = text_color;
    }
}

// An argument left at None keeps the value of an earlier call, so a caller can change the font
// size alone.
void set_styles(py::object self, py::object font_sp, py::object text_color, py::object row_bg_color) {
    for (auto [name, value] : {std::pair{"font_sp", font_sp}, std::pair{"text_color", text_color},
                               std::pair{"row_bg_color", row_bg_color}}) {
        if (!value.is_none()) self.attr(name) = value;
    }
    // The values are stored as plain attributes, which raise no change event, so the cells have to
    // be updated by this call.
    apply_styles(self);
}

// `language` and `alt` are popped first because they are not properties the Kivy base could
// accept. Data passed as keywords is set by super_init, before the bindings exist; the refresh at
// the end brings it into the cells.
void init_row(py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
    py::object language = tk::pop_keyword(kwargs, "language", py::str("ENG"));
    py::object alt = tk::pop_keyword(kwargs, "alt", py::bool_(false));
    super_init(self, kwargs);
    self.attr("orientation") = "horizontal";
    // A fixed height lets the list's grid add up its rows. The panel later replaces the 32 dp with
    // a height that follows its info line.
    self.attr("size_hint_y") = py::none();
    self.attr("height") = tk::dp(32);
    self.attr("padding") = py::make_tuple(tk::dp(8), tk::dp(2));
    self.attr("spacing") = tk::dp(4);
    self.attr("language") = language;

    py::object before = self.attr("canvas").attr("before");
    // The colour has to enter the canvas ahead of the rectangle, as an instruction colours what is
    // drawn after it. Both go into canvas.before to lie behind the labels. White is a placeholder
    // until refresh picks the real colour.
    self.attr("_bg_color") = module_name("Color")(1, 1, 1, 1);
    before.attr("add")(self.attr("_bg_color"));
    self.attr("_bg_rect") = module_name("RoundedRectangle")(py::arg("radius") = radius_list(self));
    before.attr("add")(self.attr("_bg_rect"));
    self.attr("bind")(py::arg("pos") = self.attr("_update_bg"), py::arg("size") = self.attr("_update_bg"));
    self.attr("bind")(py::arg("radius") = self.attr("_update_bg"));
    // Set before the first refresh, since choose_bg reads it.
    self.attr("_alt") = py::bool_(alt);

    // `attribute` and `share` hold attribute names on the row, not values: the label is stored
    // under the first and its width read from the second.
    struct Cell {
        const char* attribute;
        const char* share;
        const char* halign;
        bool markup;
    };
    // The status cell has markup on from the start because its text carries colour tags in both
    // states; the rank cell has it switched by refresh.
    constexpr Cell cells[] = {{"_lbl_rank", "w_rank", "center", false},
                              {"_lbl_player", "w_player", "left", false},
                              {"_lbl_level", "w_level", "center", false},
                              {"_lbl_score", "w_score", "center", false},
                              {"_lbl_status", "w_status", "center", true}};
    for (const Cell& cell : cells) {
        // The widths are read once here, so a w_ property changed later does not resize an
        // existing row.
        self.attr(cell.attribute) = self.attr("_cell")("", self.attr(cell.share), cell.halign, cell.markup);
    }
    for (const char* name : kCells) self.attr("add_widget")(self.attr(name));
    // Text is bound as well as size, so text_size is set again after a refresh changes a cell's
    // content.
    for (const char* name : kCells) {
        self.attr(name).attr("bind")(py::arg("size") = self.attr("_sync_label_text"),
                                     py::arg("text") = self.attr("_sync_label_text"));
    }
    // Setting several of these properties in turn runs a refresh for each value that changes.
    py::object handler = self.attr("_refresh");
    self.attr("bind")(py::arg("rank") = handler, py::arg("player") = handler, py::arg("level") = handler,
                      py::arg("score") = handler, py::arg("status") = handler, py::arg("is_me") = handler);
    // Binding does not call the handler, so this first call fills the cells and sets the
    // background.
    refresh(self, py::args());
}

}  // namespace

void declare_leaderboard_row(py::module_& m) {
    tk::ClassBuilder cls("LeaderboardRow", kModuleName, {m.attr("BoxLayout")});
    using tk::kivy_property;
    using tk::opaque_colour;
    // The w_ defaults add up to 1 and match the panel's column titles. The default radius is
    // converted to pixels here, when the module is imported, not when a row is built.
    cls.attribute("rank", kivy_property("NumericProperty", py::int_(0)))
        .attribute("player", kivy_property("StringProperty", py::str("")))
        .attribute("level", kivy_property("NumericProperty", py::int_(0)))
        .attribute("score", kivy_property("StringProperty", py::str("")))
        .attribute("status", kivy_property("StringProperty", py::str("Offline")))
        .attribute("is_me", kivy_property("BooleanProperty", py::bool_(false)))
        .attribute("row_bg", kivy_property("ListProperty", opaque_colour(0.12, 0.12, 0.14)))
        .attribute("alt_bg", kivy_property("ListProperty", opaque_colour(0.1, 0.1, 0.12)))
        .attribute("me_bg", kivy_property("ListProperty", opaque_colour(0.16, 0.14, 0.1)))
        .attribute("radius", kivy_property("NumericProperty", py::float_(tk::dp(10))))
        .attribute("font_name", kivy_property("StringProperty", py::str("NotoSansSC-Regular.ttf")))
        .attribute("w_rank", kivy_property("NumericProperty", py::float_(0.15)))
        .attribute("w_player", kivy_property("NumericProperty", py::float_(0.35)))
        .attribute("w_level", kivy_property("NumericProperty", py::float_(0.15)))
        .attribute("w_score", kivy_property("NumericProperty", py::float_(0.2)))
        .attribute("w_status", kivy_property("NumericProperty", py::float_(0.15)))
        .init(&init_row)
        .method("_cell", &make_cell, py::arg("self"), py::arg("text"), py::arg("w"), py::arg("halign") = "center",
                py::arg("markup") = false)
        .method("_sync_label_text", &sync_label_text, py::arg("self"), py::arg("lb"))
        .method("_update_bg", &update_bg, py::arg("self"))
        .method("_rank_color_tag", &rank_color_tag, py::arg("self"))
        .method("_status_markup", &status_markup, py::arg("self"))
        .method("_choose_bg", &choose_bg, py::arg("self"))
        .method("_refresh", &refresh, py::arg("self"))
        .method("set_styles", &set_styles, py::arg("self"), py::kw_only(), py::arg("font_sp") = py::none(),
                py::arg("text_color") = py::none(), py::arg("row_bg_color") = py::none())
        .method("_apply_styles", &apply_styles, py::arg("self"));
    // The panel finds the class under this name on the module when it builds and styles rows.
    m.attr("LeaderboardRow") = cls.build();
}

}  // namespace quorv::rankboard
