#include "toolkit/stencil_free_clipping.hpp"

#include <pybind11/pybind11.h>

#include <algorithm>
#include <array>
#include <string>

namespace quorv::toolkit {

namespace py = pybind11;

namespace {

constexpr const char* kCoordsName = "quorv_image_tex_coords";

// The classes whose rules these take the place of, as Kivy's selectors name them. Kivy's own
// rules of them are taken out first, so that those of their subclasses stay.
constexpr std::array<const char*, 3> kReplacedRules{"image", "asyncimage", "screenmanager"};

constexpr const char* kRules = R"(
<Image,AsyncImage>:
    canvas:
        Color:
            rgba: self.color
        Rectangle:
            texture: self.texture
            size: self.size if self.fit_mode == 'cover' else self.norm_image_size
            pos: self.pos if self.fit_mode == 'cover' else (self.center_x - self.norm_image_size[0] / 2., self.center_y - self.norm_image_size[1] / 2.)
            tex_coords: quorv_image_tex_coords(self.texture, self.fit_mode, self.size, self.norm_image_size)

<ScreenManager>:
    canvas.before:
        ScissorPush:
            x: int(round(self.to_window(*self.pos)[0]))
            y: int(round(self.to_window(*self.pos)[1]))
            width: int(round(self.width))
            height: int(round(self.height))
    canvas.after:
        ScissorPop
)";

double at(const py::handle& pair, int index) { return py::reinterpret_borrow<py::sequence>(pair)[index].cast<double>(); }

// The texture coordinates of the part of the picture inside the box: all of it, except where
// "cover" scales it past the box, which keeps the middle, as the stencil did.
py::list image_tex_coords(const py::object& texture, const py::str& fit_mode, const py::object& size,
                          const py::object& drawn_size) {
    std::array<double, 8> corners{0, 0, 1, 0, 1, 1, 0, 1};  // bottom left, bottom right, top right, top left
    if (!texture.is_none()) {
        py::sequence given = texture.attr("tex_coords");
        for (std::size_t i = 0; i < corners.size(); ++i) corners[i] = given[i].cast<double>();
    }
    py::list coords;
    if (fit_mode.cast<std::string>() != "cover") {
        for (double value : corners) coords.append(value);
        return coords;
    }
    auto kept = [](double box, double drawn) { return drawn > box && drawn > 0 ? box / drawn : 1.0; };
    const double across = kept(at(size, 0), at(drawn_size, 0));
    const double up = kept(at(size, 1), at(drawn_size, 1));
    const double left = (1 - across) / 2;
    const double bottom = (1 - up) / 2;
    // A point of the texture's own quad, at fractions (a, b) of its width and height.
    auto point = [&corners](double a, double b, int axis) {
        const double origin = corners[axis];
        return origin + a * (corners[2 + axis] - origin) + b * (corners[6 + axis] - origin);
    };
    const std::array<std::array<double, 2>, 4> fractions{
        {{left, bottom}, {left + across, bottom}, {left + across, bottom + up}, {left, bottom + up}}};
    for (const auto& [a, b] : fractions) {
        coords.append(point(a, b, 0));
        coords.append(point(a, b, 1));
    }
    return coords;
}

bool replaced(const py::handle& selector) {
    const py::object key = py::getattr(selector, "key", py::none());
    if (!py::isinstance<py::str>(key)) return false;
    const std::string name = key.cast<std::string>();
    return std::ranges::find(kReplacedRules, name) != kReplacedRules.end();
}

void drop_replaced_rules(const py::object& builder) {
    py::list kept;
    for (const py::handle entry : builder.attr("rules")) {
        if (!replaced(entry.cast<py::tuple>()[0])) kept.append(entry);
    }
    builder.attr("rules") = kept;
}

}  // namespace

void clip_without_stencil() {
    py::dict names = py::module_::import("kivy.lang").attr("global_idmap");
    if (names.contains(kCoordsName)) return;
    names[kCoordsName] = py::cpp_function(&image_tex_coords, py::name(kCoordsName), py::arg("texture"),
                                          py::arg("fit_mode"), py::arg("size"), py::arg("drawn_size"));
    const py::object builder = py::module_::import("kivy.lang").attr("Builder");
    drop_replaced_rules(builder);
    builder.attr("load_string")(kRules, py::arg("filename") = "quorv-stencil-free-clipping");
}

}  // namespace quorv::toolkit
