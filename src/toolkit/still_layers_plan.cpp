#include "toolkit/still_layers_plan.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <unordered_set>

#include "toolkit/metrics.hpp"
#include "toolkit/module_imports.hpp"

namespace quorv::toolkit {

namespace {

PYBIND11_CONSTINIT HeldModule kivy_graphics("kivy.graphics");
PYBIND11_CONSTINIT HeldModule kivy_instructions("kivy.graphics.instructions");
PYBIND11_CONSTINIT HeldModule kivy_widget("kivy.uix.widget");
PYBIND11_CONSTINIT HeldModule kivy_image("kivy.uix.image");
PYBIND11_CONSTINIT HeldModule kivy_stencil_view("kivy.uix.stencilview");
PYBIND11_CONSTINIT HeldModule kivy_screen_manager("kivy.uix.screenmanager");
PYBIND11_CONSTINIT HeldModule kivy_scatter("kivy.uix.scatter");

constexpr double kUnbounded = std::numeric_limits<double>::infinity();
// What a widget draws may reach this far past its box (button shadows).
constexpr double kDrawingMarginDp = 8;

struct Box {
    double x0, y0, x1, y1;
};

bool overlaps(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

Box grown(const Box& box, double by) { return {box.x0 - by, box.y0 - by, box.x1 + by, box.y1 + by}; }

Box joined(const Box& a, const Box& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// The first pixel whose centre lies at or past `edge`.
int first_pixel_at(double edge) {
    if (!std::isfinite(edge)) return edge < 0 ? std::numeric_limits<int>::min() / 2 : std::numeric_limits<int>::max() / 2;
    return static_cast<int>(std::ceil(edge - 0.5));
}

// The pixels whose centres lie inside `box`.
PixelBox pixels_of(const Box& box) {
    return {first_pixel_at(box.x0), first_pixel_at(box.y0), first_pixel_at(box.x1), first_pixel_at(box.y1)};
}

PixelBox common(const PixelBox& a, const PixelBox& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// The part of `box` inside `scissor`.
Box clipped(const Box& box, const PixelBox& scissor) {
    return {std::max(box.x0, double(scissor.x0)), std::max(box.y0, double(scissor.y0)),
            std::min(box.x1, double(scissor.x1)), std::min(box.y1, double(scissor.y1))};
}

// `shown` less the pixels of `cover`, when that is one box; nullopt when it is not.
std::optional<PixelBox> uncovered(const PixelBox& shown, const PixelBox& cover) {
    const PixelBox both = common(shown, cover);
    if (both.empty()) return shown;
    if (both == shown) return PixelBox{};
    PixelBox left = shown;
    if (both.x0 == shown.x0 && both.x1 == shown.x1) {  // the cover spans it across
        if (both.y0 == shown.y0) left.y0 = both.y1;
        else if (both.y1 == shown.y1) left.y1 = both.y0;
        else return std::nullopt;
        return left;
    }
    if (both.y0 == shown.y0 && both.y1 == shown.y1) {  // the cover spans it from bottom to top
        if (both.x0 == shown.x0) left.x0 = both.x1;
        else if (both.x1 == shown.x1) left.x1 = both.x0;
        else return std::nullopt;
        return left;
    }
    return std::nullopt;
}

// canvas.before or canvas.after when the canvas has it (asking for it makes it), else None.
py::object group_or_none(const py::object& canvas, const char* has, const char* name) {
    if (!py::bool_(canvas.attr(has))) return py::none();
    return canvas.attr(name);
}

// What one widget draws itself, in paint order: `extent` holds it; an opaque cover is a layer
// whose whole drawing is one opaque rectangle of full alpha, which nothing below shows through.
struct Drawn {
    int order;
    Box extent;
    bool cover;
};

struct Candidate {
    py::object widget;
    int order;
    Box box;
    PixelBox clip;
    double dx, dy;
};

// The coordinates and clipping that a widget's children are drawn in.
struct Space {
    double dx = 0, dy = 0;  // from the widget's coordinates to the window's
    PixelBox clip;          // the window's pixels the ancestors let through
    bool bounded = true;    // false below a rotating or scaling ancestor: extents unknown
    bool opaque = true;     // every ancestor at full opacity
};

// Where a widget's own instructions draw, in window coordinates: those under its children
// (canvas.before, or ahead of the children's canvases) and those over them.
struct OwnDrawing {
    std::optional<Box> under_children;
    std::optional<Box> over_children;
};

void add_to(std::optional<Box>& extent, const Box& box) { extent = extent ? joined(*extent, box) : box; }

class Walker {
public:
    Walker(int width, int height)
        : window_{0, 0, width, height},
          vertex_(kivy_instructions.get().attr("VertexInstruction")),
          group_(kivy_instructions.get().attr("InstructionGroup")),
          color_(kivy_graphics.get().attr("Color")),
          rectangle_(kivy_graphics.get().attr("Rectangle")),
          rounded_rectangle_(kivy_graphics.get().attr("RoundedRectangle")),
          ellipse_(kivy_graphics.get().attr("Ellipse")),
          border_image_(kivy_graphics.get().attr("BorderImage")),
          line_(kivy_graphics.get().attr("Line")),
          push_matrix_(kivy_graphics.get().attr("PushMatrix")),
          pop_matrix_(kivy_graphics.get().attr("PopMatrix")),
          matrix_(kivy_graphics.get().attr("MatrixInstruction")),
          stencil_push_(kivy_graphics.get().attr("StencilPush")),
          stencil_use_(kivy_graphics.get().attr("StencilUse")),
          stencil_unuse_(kivy_graphics.get().attr("StencilUnUse")),
          stencil_pop_(kivy_graphics.get().attr("StencilPop")),
          image_(kivy_image.get().attr("Image")),
          stencil_view_(kivy_stencil_view.get().attr("StencilView")),
          screen_manager_(kivy_screen_manager.get().attr("ScreenManager")),
          scatter_(kivy_scatter.get().attr("Scatter")),
          plain_to_parent_(kivy_widget.get().attr("Widget").attr("to_parent")),
          margin_(dp(kDrawingMarginDp)) {}

    LayerPlan plan(const py::object& root) {
        Space space;
        space.clip = window_;
        walk(root, space);
        LayerPlan plan;
        plan.hidden = std::move(hidden_);
        for (const Candidate& candidate : candidates_) plan.pictures.push_back(decide(candidate));
        return plan;
    }

private:
    void walk(const py::handle& parent, const Space& space) {
        const py::list children = parent.attr("children");
        for (Py_ssize_t i = static_cast<Py_ssize_t>(py::len(children)) - 1; i >= 0; --i) {
            visit(children[static_cast<std::size_t>(i)], space);
        }
    }

    void visit(const py::object& widget, const Space& space) {
        const double opacity = widget.attr("opacity").cast<double>();
        if (opacity <= 0) {
            hidden_.push_back(widget);
            return;
        }
        const Box box = space.bounded ? box_in_window(widget, space) : Box{-kUnbounded, -kUnbounded, kUnbounded, kUnbounded};
        const py::list children = widget.attr("children");
        const OwnDrawing own = own_drawing(widget, children, box, space);
        if (py::len(children) == 0 && space.opaque && space.bounded && animated(widget)) {
            if (own.under_children) candidates_.push_back({widget, order_++, *own.under_children, space.clip, space.dx, space.dy});
            return;
        }
        if (own.under_children) {
            const std::optional<Box> cover = space.opaque && opacity >= 1 ? cover_of(widget, children, space) : std::nullopt;
            // What a clip around it cuts off covers nothing (a scrolled row past its list's edge).
            drawn_.push_back({order_++, clipped(cover ? *cover : *own.under_children, space.clip), cover.has_value()});
        }
        walk(widget, inner_space(widget, box, opacity, space));
        if (own.over_children) drawn_.push_back({order_++, clipped(*own.over_children, space.clip), false});
    }

    Box box_in_window(const py::handle& widget, const Space& space) const {
        const double x = widget.attr("x").cast<double>() + space.dx;
        const double y = widget.attr("y").cast<double>() + space.dy;
        return {x, y, x + widget.attr("width").cast<double>(), y + widget.attr("height").cast<double>()};
    }

    Space inner_space(const py::handle& widget, const Box& box, double opacity, const Space& outer) const {
        Space inner = outer;
        inner.opaque = outer.opaque && opacity >= 1;
        if (py::isinstance(widget, scatter_)) {
            inner.bounded = false;
        } else if (!py::object(py::type::of(widget).attr("to_parent")).is(plain_to_parent_)) {
            // A layout that moves its children (relative layouts, scroll views): a translation.
            const py::tuple origin = widget.attr("to_parent")(0, 0);
            inner.dx += origin[0].cast<double>();
            inner.dy += origin[1].cast<double>();
        }
        if (outer.bounded && (py::isinstance(widget, stencil_view_) || py::isinstance(widget, screen_manager_))) {
            inner.clip = common(outer.clip, pixels_of(box));
        }
        return inner;
    }

    bool animated(const py::handle& widget) const {
        if (!py::isinstance(widget, image_)) return false;
        const py::object core = py::getattr(widget, "_coreimage", py::none());
        if (core.is_none() || !py::bool_(core.attr("anim_available"))) return false;
        return widget.attr("anim_delay").cast<double>() >= 0;
    }

    static std::unordered_set<PyObject*> canvases_of(const py::list& children) {
        std::unordered_set<PyObject*> canvases;
        for (const py::handle child : children) canvases.insert(child.attr("canvas").ptr());
        return canvases;
    }

    // Where one drawing instruction draws. Rectangles, rounded ones, ellipses and bordered
    // images cover their box, lines their points; anything else may reach a margin past the widget.
    Box extent_of(const py::handle& instruction, const Box& widget_box, const Space& space, bool transformed) const {
        const Box unknown = grown(widget_box, margin_);
        if (transformed || !space.bounded) return {-kUnbounded, -kUnbounded, kUnbounded, kUnbounded};
        const py::handle type = py::type::of(instruction);
        if (type.is(line_)) {
            const py::list points = instruction.attr("points");
            if (py::len(points) < 2) return unknown;
            Box box{kUnbounded, kUnbounded, -kUnbounded, -kUnbounded};
            for (std::size_t i = 0; i + 1 < py::len(points); i += 2) {
                const double x = points[i].cast<double>() + space.dx;
                const double y = points[i + 1].cast<double>() + space.dy;
                box = joined(box, {x, y, x, y});
            }
            return grown(box, instruction.attr("width").cast<double>() + 1);
        }
        if (type.is(rectangle_) || type.is(rounded_rectangle_) || type.is(ellipse_) || type.is(border_image_)) {
            const py::tuple pos = instruction.attr("pos");
            const py::tuple size = instruction.attr("size");
            const double x = pos[0].cast<double>() + space.dx;
            const double y = pos[1].cast<double>() + space.dy;
            return {x, y, x + size[0].cast<double>(), y + size[1].cast<double>()};
        }
        return unknown;
    }

    // Adds what `instructions` draw to `extent`, leaving out the children's canvases. A matrix
    // instruction makes what follows it, up to the PopMatrix closing its level, unbounded.
    void scan(const py::iterable& instructions, const std::unordered_set<PyObject*>& child_canvases,
              const Box& widget_box, const Space& space, std::optional<Box>& extent) const {
        int depth = 0;
        int transformed_at = -1;  // the matrix level a transformation was made at
        bool masking = false;     // drawing a stencil's mask, which shows nothing
        for (const py::handle instruction : instructions) {
            if (child_canvases.contains(instruction.ptr())) continue;
            const py::handle type = py::type::of(instruction);
            if (type.is(stencil_push_) || type.is(stencil_unuse_)) {
                masking = true;
            } else if (type.is(stencil_use_) || type.is(stencil_pop_)) {
                masking = false;
            } else if (py::isinstance(instruction, vertex_)) {
                if (!masking) add_to(extent, extent_of(instruction, widget_box, space, transformed_at >= 0));
            } else if (py::isinstance(instruction, group_)) {
                scan(instruction.attr("children"), child_canvases, widget_box, space, extent);
            } else if (py::isinstance(instruction, push_matrix_)) {
                ++depth;
            } else if (py::isinstance(instruction, pop_matrix_)) {
                if (depth == transformed_at) transformed_at = -1;
                --depth;
            } else if (py::isinstance(instruction, matrix_) && transformed_at < 0) {
                transformed_at = depth;
            }
        }
    }

    OwnDrawing own_drawing(const py::handle& widget, const py::list& children, const Box& box, const Space& space) const {
        const std::unordered_set<PyObject*> child_canvases = canvases_of(children);
        const py::object canvas = widget.attr("canvas");
        const py::object before = group_or_none(canvas, "has_before", "before");
        const py::object after = group_or_none(canvas, "has_after", "after");
        OwnDrawing own;
        bool past_a_child = false;
        py::list loose;  // the canvas's own instructions ahead of the first child's canvas
        py::list late;   // and those after one
        for (const py::handle instruction : canvas.attr("children")) {
            if (instruction.is(before)) {
                scan(instruction.attr("children"), child_canvases, box, space, own.under_children);
            } else if (instruction.is(after)) {
                scan(instruction.attr("children"), child_canvases, box, space, own.over_children);
            } else if (child_canvases.contains(instruction.ptr())) {
                past_a_child = true;
            } else {
                (past_a_child ? late : loose).append(instruction);
            }
        }
        scan(loose, child_canvases, box, space, own.under_children);
        scan(late, child_canvases, box, space, own.over_children);
        return own;
    }

    // A rectangle's texture leaves it opaque: none, or one without alpha (Kivy's plain white one).
    static bool without_alpha(const py::object& texture) {
        if (texture.is_none()) return true;
        const std::string format = py::str(texture.attr("colorfmt"));
        return format == "rgb" || format == "bgr";
    }

    // The window box of a widget whose own drawing is one opaque rectangle under
    // its children and nothing else.
    std::optional<Box> cover_of(const py::handle& widget, const py::list& children, const Space& space) const {
        const py::object canvas = widget.attr("canvas");
        if (!py::bool_(canvas.attr("has_before")) || py::bool_(canvas.attr("has_after"))) return std::nullopt;
        const py::object before = canvas.attr("before");
        const std::unordered_set<PyObject*> child_canvases = canvases_of(children);
        for (const py::handle instruction : canvas.attr("children")) {
            if (!instruction.is(before) && !child_canvases.contains(instruction.ptr())) return std::nullopt;
        }
        double alpha = 1;
        std::optional<Box> rectangle;
        for (const py::handle instruction : before.attr("children")) {
            if (py::isinstance(instruction, color_)) {
                alpha = instruction.attr("a").cast<double>();
            } else if (py::isinstance(instruction, vertex_)) {
                if (rectangle || !py::type::of(instruction).is(rectangle_) || alpha < 1 ||
                    !without_alpha(instruction.attr("texture"))) {
                    return std::nullopt;
                }
                const py::tuple pos = instruction.attr("pos");
                const py::tuple size = instruction.attr("size");
                const double x = pos[0].cast<double>() + space.dx;
                const double y = pos[1].cast<double>() + space.dy;
                rectangle = Box{x, y, x + size[0].cast<double>(), y + size[1].cast<double>()};
            } else if (py::isinstance(instruction, group_)) {
                return std::nullopt;
            }
        }
        return rectangle;
    }

    LivePicture decide(const Candidate& candidate) const {
        // The picture draws inside its own box: the clip need reach no further.
        LivePicture picture{candidate.widget, LiveDrawing::live, common(candidate.clip, pixels_of(candidate.box)),
                            {candidate.dx, candidate.dy}};
        for (const Drawn& drawn : drawn_) {
            if (drawn.order < candidate.order) continue;
            if (picture.scissor.empty()) break;
            if (!overlaps(clipped(candidate.box, picture.scissor), drawn.extent)) continue;
            if (!drawn.cover) {
                picture.drawing = LiveDrawing::cached;
                return picture;
            }
            const std::optional<PixelBox> left = uncovered(picture.scissor, pixels_of(drawn.extent));
            if (!left) {
                picture.drawing = LiveDrawing::cached;
                return picture;
            }
            picture.scissor = *left;
        }
        const Box shown = clipped(candidate.box, picture.scissor);
        if (picture.scissor.empty() || shown.x1 <= shown.x0 || shown.y1 <= shown.y0) {
            picture.drawing = LiveDrawing::covered;
        }
        return picture;
    }

    PixelBox window_;
    py::object vertex_, group_, color_, rectangle_, rounded_rectangle_, ellipse_, border_image_, line_;
    py::object push_matrix_, pop_matrix_, matrix_;
    py::object stencil_push_, stencil_use_, stencil_unuse_, stencil_pop_;
    py::object image_, stencil_view_, screen_manager_, scatter_;
    py::object plain_to_parent_;
    double margin_;
    int order_ = 0;
    std::vector<py::object> hidden_;
    std::vector<Candidate> candidates_;
    std::vector<Drawn> drawn_;
};

}  // namespace

LayerPlan plan_layers(const py::object& root, int width, int height) { return Walker(width, height).plan(root); }

}  // namespace quorv::toolkit
