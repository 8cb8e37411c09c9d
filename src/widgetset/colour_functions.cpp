/*
 * Carries colours between Python and the plain C++ colour maths, and turns computed pixel bytes
 * into Kivy textures. Python sequences are read into Rgba, colour_math does the arithmetic, and
 * the result goes back as a list, a tuple or a texture. The std::invalid_argument and
 * std::domain_error thrown by the maths reach Python as ValueError through pybind11. Three of the
 * functions are also registered in the module for Python callers.
 */
#include "widgetset/colour_functions.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "widgetset/colour_math.hpp"
#include "widgetset/declarations.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

// Reads indexes 0 to 3 without checking the length itself, unlike four_components; further
// components are ignored.
Rgba read_rgba(const py::handle& colour) {
    return {item(colour, 0), item(colour, 1), item(colour, 2), item(colour, 3)};
}

// The buffer must hold width * height * 4 bytes, one byte per channel, as both texture makers
// below produce it.
py::object upload(int width, int height, const std::vector<std::uint8_t>& bytes) {
    py::object texture = import_name("kivy.graphics.texture", "Texture")
                             .attr("create")(py::arg("size") = py::make_tuple(width, height),
                                             py::arg("colorfmt") = "rgba");
    py::bytes buffer(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    texture.attr("blit_buffer")(buffer, py::arg("colorfmt") = "rgba", py::arg("bufferfmt") = "ubyte");
    // Sampling at the border then repeats the edge pixel instead of blending in the opposite side.
    texture.attr("wrap") = "clamp_to_edge";
    return texture;
}

}  // namespace

Rgba four_components(const py::handle& colour) {
    const py::ssize_t count = py::len(colour);
    if (count != 4) {
        throw py::value_error("a colour needs exactly 4 components (r, g, b, a), got " + std::to_string(count));
    }
    Rgba out{};
    for (std::size_t k = 0; k < out.size(); ++k) {
        // Converts as Python's float() does, so an integer 1 becomes 1.0.
        out[k] = py::float_(py::reinterpret_borrow<py::object>(colour)[py::int_(k)]).cast<double>();
    }
    return out;
}

py::list colour_list(const Rgba& colour) {
    py::list out;
    for (double channel : colour) out.append(channel);
    return out;
}

// PRESS_FACTOR is read on each call, so a changed value applies from the next one. The resting
// alpha is not read at all, and products are not capped: with a factor of 0.5, (0.8, 0.4, 0.2)
// gives (0.4, 0.2, 0.1, 1.0).
py::list pressed_surface(const py::handle& resting) {
    const double factor = module_global("PRESS_FACTOR").cast<double>();
    Rgba pressed = scale_rgb({item(resting, 0), item(resting, 1), item(resting, 2), 1.0}, factor, false);
    pressed[3] = 1.0;
    return colour_list(pressed);
}

// Every name other than "light" gets the dark rule, an unknown one included.
py::list border_for_theme(const py::handle& rgba, const py::handle& theme) {
    require_text(theme, "theme");
    const bool light = py::str(theme.attr("lower")()).cast<std::string>() == "light";
    return colour_list(theme_border(four_components(rgba), light));
}

// "#FF8000" gives (1.0, 128/255, 0.0, a); the alpha is passed through unchecked.
py::tuple hex_colour(const py::handle& h, double a) {
    const auto rgb = parse_hex_rgb(require_text(h, "the colour text"));
    return py::make_tuple(rgb[0], rgb[1], rgb[2], a);
}

py::object vertical_gradient_texture(const py::handle& top_rgba, const py::handle& bottom_rgba, int height) {
    // The bytes come first, so a bad colour or height raises before a texture is created. One
    // column is enough because the colour varies only by row.
    const auto bytes = vertical_gradient_bytes(read_rgba(top_rgba), read_rgba(bottom_rgba), height);
    return upload(1, height, bytes);
}

py::object radial_glow_texture(const py::handle& rgba, int size) {
    // Memory grows with the square of the size: the default 256 needs 262144 bytes.
    const auto bytes = radial_glow_bytes(read_rgba(rgba), size);
    return upload(size, size, bytes);
}

// The defaults 1.0, 512 and 256 repeat those in the header, so both places must change together.
void declare_colour_functions(py::module_& m) {
    m.def("_hex", [](const py::object& h, double a) { return hex_colour(h, a); }, py::arg("h"), py::arg("a") = 1.0,
          "Colour value (r, g, b, a) of a \"#RRGGBB\" text and an alpha.");
    m.def("_make_vertical_gradient_texture",
          [](const py::object& top, const py::object& bottom, int height) {
              return vertical_gradient_texture(top, bottom, height);
          },
          py::arg("top_rgba"), py::arg("bottom_rgba"), py::arg("height") = 512,
          "A new 1 x height texture fading from the bottom colour to the top colour.");
    m.def("_make_radial_glow_texture", [](const py::object& rgba, int size) { return radial_glow_texture(rgba, size); },
          py::arg("rgba"), py::arg("size") = 256,
          "A new size x size texture of the colour whose alpha falls off from the centre.");
}

}  // namespace quorv::widgetset
