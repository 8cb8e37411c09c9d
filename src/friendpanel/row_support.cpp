// What the two row classes share: the controller hand-off, the background and style storage,
// and the filling of the panel's list.
#include "friendpanel/friendpanel.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/kivy_values.hpp"
#include "toolkit/metrics.hpp"
#include "toolkit/sliced_fill.hpp"

namespace quorv::friendpanel {

// A row without a controller ignores the action instead of raising. The tuple is unpacked, so an
// empty one calls the method without arguments.
void call_controller(const py::object& row, const char* method, const py::tuple& arguments) {
    py::object controller = row.attr("controller");
    if (py::bool_(controller)) controller.attr(method)(*arguments);
}

void update_row_background(py::object row, const py::args&) {
    row.attr("_bg_rect").attr("pos") = row.attr("pos");
    row.attr("_bg_rect").attr("size") = row.attr("size");
}

// None means "not given" and leaves the present value alone, so a caller can change one style
// without repeating the others. It also means that None cannot be used to clear a style.
void store_given_styles(const py::object& row, std::initializer_list<std::pair<const char*, py::object>> styles) {
    for (const auto& [name, value] : styles) {
        if (!value.is_none()) row.attr(name) = value;
    }
}

// The row class must supply row_bg_color and an _update_bg method, since both are used here. Own
// keywords are popped before the base sees the rest, and the rectangle is stored before the
// bindings that move it.
void init_row_base(const py::object& row, py::dict& kwargs, const toolkit::SuperInit& super_init, double spacing,
                   double padding) {
    py::object language = toolkit::pop_keyword(kwargs, "language", py::str("ENG"));
    py::object btn_bg_color = toolkit::pop_keyword(kwargs, "btn_bg_color", py::none());
    py::object btn_text_color = toolkit::pop_keyword(kwargs, "btn_text_color", py::none());
    super_init(row, kwargs);
    row.attr("orientation") = "horizontal";
    // Without a height hint the grid respects the fixed height; 32 dp holds until style_row sets
    // another.
    row.attr("size_hint_y") = py::none();
    row.attr("height") = toolkit::dp(32);
    row.attr("spacing") = spacing;
    row.attr("padding") = py::make_tuple(padding, padding);
    row.attr("language") = language;
    row.attr("btn_bg_color") = btn_bg_color;
    row.attr("btn_text_color") = btn_text_color;
    auto [color, rect] = toolkit::add_background(row, row.attr("row_bg_color"), false);
    row.attr("_bg_color_instr") = color;
    row.attr("_bg_rect") = rect;
    row.attr("bind")(py::arg("pos") = row.attr("_update_bg"), py::arg("size") = row.attr("_update_bg"));
}

void fill_list(const py::object& panel, const py::list& items, RowMaker make_row, std::size_t per_slice) {
    // The panel is bound as the first argument, so the filler only has to supply what differs from
    // row to row.
    py::object maker = toolkit::bind_partial(py::cpp_function(make_row, py::name("make_row")), panel);
    toolkit::fill_in_slices(panel, panel.attr("grid"), items, maker, per_slice, row_height(panel));
}

// Makes a new list of red, green, blue and alpha at each call, so two properties do not share one
// default.
py::list opaque_white() {
    py::list out;
    for (int i = 0; i < 4; ++i) out.append(1);
    return out;
}

}  // namespace quorv::friendpanel
