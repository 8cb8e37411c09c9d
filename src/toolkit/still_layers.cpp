#include "toolkit/still_layers.hpp"

#include <pybind11/gil_safe_call_once.h>

#include <string>
#include <vector>

#include "toolkit/class_builder.hpp"
#include "toolkit/framebuffer_binding.hpp"
#include "toolkit/module_imports.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/sliced_fill.hpp"
#include "toolkit/still_layers_plan.hpp"
#include "toolkit/window_drawn_picture.hpp"

namespace quorv::toolkit {

namespace {

PYBIND11_CONSTINIT HeldModule kivy_graphics("kivy.graphics");
PYBIND11_CONSTINIT HeldModule kivy_window("kivy.core.window");
PYBIND11_CONSTINIT HeldModule kivy_context("kivy.graphics.context");
PYBIND11_CONSTINIT HeldModule kivy_animation("kivy.animation");
PYBIND11_CONSTINIT HeldModule kivy_screen_manager("kivy.uix.screenmanager");

py::object graphics(const char* name) { return kivy_graphics.get().attr(name); }
py::object window() { return kivy_window.get().attr("Window"); }

// One widget whose canvas is out of its parent's: [widget, kind, home group, wrapper, scissor,
// translation]; the last three only for a live picture.
enum Slot { kWidget, kKind, kHome, kWrapper, kScissor, kTranslate };
constexpr const char* kHidden = "hidden";
constexpr const char* kCovered = "covered";
constexpr const char* kLive = "live";

constexpr const char* kWatched[] = {"opacity", "pos", "size"};


py::dict held(const py::object& self) { return self.attr("_held"); }
py::int_ key_of(const py::handle& widget) { return py::int_(reinterpret_cast<std::uintptr_t>(widget.ptr())); }

void watch(const py::object& self, const py::object& widget, bool on) {
    const char* verb = on ? "fbind" : "funbind";
    widget.attr(verb)("parent", self.attr("_layer_moved"));
    for (const char* name : kWatched) widget.attr(verb)(name, self.attr("_layer_changed"));
}

// The group of the parent's canvas that holds `widget`'s canvas, or None.
py::object home_of(const py::object& widget) {
    const py::object parent = widget.attr("parent");
    const py::object canvas = widget.attr("canvas");
    const py::object parent_canvas = parent.attr("canvas");
    std::vector<py::object> groups{parent_canvas};
    if (py::bool_(parent_canvas.attr("has_before"))) groups.push_back(parent_canvas.attr("before"));
    if (py::bool_(parent_canvas.attr("has_after"))) groups.push_back(parent_canvas.attr("after"));
    if (py::object viewport = py::getattr(parent, "canvas_viewport", py::none()); !viewport.is_none()) {
        groups.push_back(viewport);
    }
    for (const py::object& group : groups) {
        if (group.attr("indexof")(canvas).cast<int>() >= 0) return group;
    }
    return py::none();
}

// Puts a widget's canvas back in its home group, ahead of the canvas of the next sibling drawn
// after it, as the widget's place among its siblings says.
void put_home(const py::object& widget, const py::object& home) {
    if (home.is_none()) return;
    const py::object canvas = widget.attr("canvas");
    const py::list siblings = widget.attr("parent").attr("children");
    const py::object place = siblings.attr("index")(widget);
    for (Py_ssize_t i = place.cast<Py_ssize_t>() - 1; i >= 0; --i) {
        const int at = home.attr("indexof")(siblings[static_cast<std::size_t>(i)].attr("canvas")).cast<int>();
        if (at >= 0) {
            home.attr("insert")(at, canvas);
            return;
        }
    }
    home.attr("add")(canvas);
}

void leave_wrapper(const py::object& self, const py::list& record) {
    if (!py::object(record[kKind]).equal(py::str(kLive))) return;
    record[kWrapper].attr("remove")(record[kWidget].attr("canvas"));
    self.attr("_live").attr("remove")(record[kWrapper]);
    for (int slot : {kWrapper, kScissor, kTranslate}) record[slot] = py::none();
}

void put_back(const py::object& self, const py::list& record) {
    leave_wrapper(self, record);
    put_home(record[kWidget], record[kHome]);
    watch(self, record[kWidget], false);
}

// The record of a widget taken out of its parent's canvas, taking it out first if it is not.
py::list taken_out(const py::object& self, const py::object& widget, const char* kind) {
    py::dict records = held(self);
    const py::int_ key = key_of(widget);
    if (records.contains(key)) {
        py::list record = records[key];
        if (!py::object(record[kKind]).equal(py::str(kind))) {
            leave_wrapper(self, record);
            record[kKind] = kind;
        }
        return record;
    }
    py::object home = home_of(widget);
    if (!home.is_none()) home.attr("remove")(widget.attr("canvas"));
    py::list record;
    for (const py::object& value : {widget, py::object(py::str(kind)), home, py::object(py::none()),
                                    py::object(py::none()), py::object(py::none())}) {
        record.append(value);
    }
    records[key] = record;
    watch(self, widget, true);
    return record;
}

void set_if_changed(const py::object& instruction, const char* name, const py::object& value) {
    if (!py::object(instruction.attr(name)).equal(value)) instruction.attr(name) = value;
}

// Draws a live picture over the cached one: its canvas inside a scissor box and moved by the
// translation its ancestors apply.
py::object drawn_live(const py::object& self, const LivePicture& picture) {
    py::list record = taken_out(self, picture.widget, kLive);
    const PixelBox& box = picture.scissor;
    const py::tuple scissor_pos = py::make_tuple(box.x0, box.y0);
    const py::tuple scissor_size = py::make_tuple(box.x1 - box.x0, box.y1 - box.y0);
    const py::tuple offset = py::make_tuple(picture.offset[0], picture.offset[1]);
    if (record[kWrapper].is_none()) {
        py::object wrapper = graphics("InstructionGroup")();
        py::object scissor = graphics("ScissorPush")(py::arg("pos") = scissor_pos, py::arg("size") = scissor_size);
        py::object translate = graphics("Translate")(offset[0], offset[1]);
        for (const py::object& instruction :
             {scissor, graphics("PushMatrix")(), translate, py::object(picture.widget.attr("canvas")),
              graphics("PopMatrix")(), graphics("ScissorPop")()}) {
            wrapper.attr("add")(instruction);
        }
        record[kWrapper] = wrapper;
        record[kScissor] = scissor;
        record[kTranslate] = translate;
    } else {
        set_if_changed(record[kScissor], "pos", scissor_pos);
        set_if_changed(record[kScissor], "size", scissor_size);
        set_if_changed(record[kTranslate], "xy", offset);
    }
    return record[kWrapper];
}

// The live group holds the wrappers in paint order.
void order_live(const py::object& self, const py::list& wrappers) {
    const py::object live = self.attr("_live");
    if (py::list(live.attr("children")).equal(wrappers)) return;
    live.attr("clear")();
    for (const py::handle wrapper : wrappers) live.attr("add")(wrapper);
}

void apply(const py::object& self, const LayerPlan& plan) {
    py::set seen;
    for (const py::object& widget : plan.hidden) {
        taken_out(self, widget, kHidden);
        seen.add(key_of(widget));
    }
    py::list wrappers;
    for (const LivePicture& picture : plan.pictures) {
        if (picture.drawing == LiveDrawing::cached) continue;
        if (picture.drawing == LiveDrawing::live) wrappers.append(drawn_live(self, picture));
        else taken_out(self, picture.widget, kCovered);
        seen.add(key_of(picture.widget));
    }
    py::dict records = held(self);
    for (const py::handle key : py::list(records.attr("keys")())) {
        if (seen.contains(key)) continue;
        put_back(self, records[key]);
        records.attr("pop")(key);
    }
    order_live(self, wrappers);
}

bool installed(const py::object& self) { return !self.attr("_fbo").is_none(); }

// Brackets the Fbo so that the window's framebuffer draws its content and keeps a copy, in
// place of the brackets it had (their objects gone with the old context when `context_lost`);
// the window's size is `size`.
void draw_through_the_window(const py::object& self, const py::object& group, const py::object& fbo,
                             const py::sequence& size, bool context_lost = false) {
    const py::object old = self.attr("_brackets");
    if (!old.is_none()) {
        group.attr("remove")(old[py::int_(0)]);
        fbo.attr("remove")(old[py::int_(1)]);
        fbo.attr("remove")(old[py::int_(2)]);
        self.attr("_brackets") = py::none();
        free_window_copy(old, context_lost);
    }
    py::list brackets = window_copy_brackets(fbo, size[0].cast<int>(), size[1].cast<int>());
    group.attr("insert")(group.attr("indexof")(fbo), brackets[0]);
    fbo.attr("insert")(0, brackets[1]);
    fbo.attr("add")(brackets[2]);
    self.attr("_brackets") = brackets;
}

// Moves the root's canvas from the window's canvas into the Fbo, and puts the Fbo, its
// picture and the live group in its place.
bool install(const py::object& self) {
    const py::object win = window();
    const py::object root_canvas = self.attr("root").attr("canvas");
    const py::object window_canvas = win.attr("canvas");
    const int at = window_canvas.attr("indexof")(root_canvas).cast<int>();
    if (at < 0) return false;
    const py::object size = win.attr("size");
    // The Fbo's picture is never shown: it is the gate that applies its content only when
    // something in it changed, with the projection of a window-sized picture.
    py::object fbo = graphics("Fbo")(py::arg("size") = size, py::arg("push_viewport") = false);
    py::object group = graphics("InstructionGroup")();
    group.attr("add")(fbo);
    py::object live = graphics("InstructionGroup")();
    group.attr("add")(live);
    draw_through_the_window(self, group, fbo, size);  // first: when it fails, nothing has moved
    window_canvas.attr("remove")(root_canvas);
    fbo.attr("insert")(1, root_canvas);  // between the bracket into the window and the one keeping it
    self.attr("_fbo") = fbo;
    self.attr("_group") = group;
    self.attr("_live") = live;
    window_canvas.attr("insert")(at, group);
    win.attr("clear") = self.attr("_clear_window");
    self.attr("_dirty") = true;
    return true;
}

// Every canvas back where Kivy keeps it: the root's in the window's canvas while it is the
// window's child, out of every canvas once it is not.
void uninstall(const py::object& self) {
    if (!installed(self)) return;
    py::dict records = held(self);
    for (const py::handle key : py::list(records.attr("keys")())) put_back(self, records[key]);
    records.attr("clear")();
    const py::object win = window();
    const py::object window_canvas = win.attr("canvas");
    const py::object group = self.attr("_group");
    const py::object root = self.attr("root");
    const int at = window_canvas.attr("indexof")(group).cast<int>();
    if (at >= 0) window_canvas.attr("remove")(group);
    self.attr("_fbo").attr("remove")(root.attr("canvas"));
    if (at >= 0 && py::object(root.attr("parent")).is(win)) window_canvas.attr("insert")(at, root.attr("canvas"));
    if (!self.attr("_brackets").is_none()) free_window_copy(self.attr("_brackets"));
    for (const char* name : {"_fbo", "_group", "_live", "_brackets"}) self.attr(name) = py::none();
    if (py::dict(win.attr("__dict__")).contains("clear")) py::delattr(win, "clear");
}

// Whether the window draws nothing before the gate: what comes before it in the window's canvas
// (its canvas.before, once asked for) holds no instruction.
bool drawn_first(const py::object& self) {
    const py::list drawn = window().attr("canvas").attr("children");
    const py::object group = self.attr("_group");
    for (const py::handle instruction : drawn) {
        if (instruction.is(group)) return true;
        const py::object children = py::getattr(instruction, "children", py::none());
        if (children.is_none() || py::len(children) > 0) return false;
    }
    return false;
}

// The window's own clear, in place of Kivy's: left to the brackets while nothing is drawn before
// the gate.
void clear_window(py::object self) {
    const py::object win = window();
    const bool first = installed(self) && !win.attr("clearcolor").is_none() && drawn_first(self);
    if (installed(self)) clear_before_the_gate(self.attr("_brackets"), first, win.attr("clearcolor"));
    if (!first) py::type::of(win).attr("clear")(win);
}

bool inside(py::object widget, const py::object& root) {
    while (!widget.is_none()) {
        if (widget.is(root)) return true;
        py::object parent = py::getattr(widget, "parent", py::none());  // none for a widget gone (a dead proxy)
        if (parent.is(widget)) return false;  // the window is its own parent
        widget = parent;
    }
    return false;
}

// Whether the layers will be drawn anew at the next frame: an animation runs on a widget inside
// the root, a screen manager inside it slides its screens, or a list inside it fills a slice a
// frame.
bool changes_again(const py::object& root) {
    const py::object transition = kivy_screen_manager.get().attr("TransitionBase");
    for (const py::handle animation : kivy_animation.get().attr("Animation").attr("_instances")) {
        for (const py::handle entry : animation.attr("_widgets").attr("values")()) {
            if (!py::isinstance<py::dict>(entry) || !py::reinterpret_borrow<py::dict>(entry).contains("widget")) continue;
            py::object target = py::reinterpret_borrow<py::dict>(entry)["widget"];
            if (py::isinstance(target, transition)) target = target.attr("manager");
            if (inside(target, root)) return true;
        }
    }
    for (const py::handle container : running_fill_containers()) {
        if (inside(py::reinterpret_borrow<py::object>(container), root)) return true;
    }
    return false;
}

void follow_window(const py::object& self, bool on) {
    const py::object win = window();
    const char* verb = on ? "fbind" : "funbind";
    win.attr(verb)("on_draw", self.attr("_before_draw"));
    win.attr(verb)("size", self.attr("_window_resized"));
    win.attr(verb)("clearcolor", self.attr("_clear_colour_changed"));
}

void ask_redraw(const py::object& self) {
    self.attr("_dirty") = true;
    window().attr("canvas").attr("ask_update")();
}

void root_moved(py::object self, const py::object&, const py::object& parent) {
    const bool on_window = parent.is(window());
    if (on_window == py::bool_(self.attr("_following")).cast<bool>()) return;
    self.attr("_following") = on_window;
    if (!on_window) uninstall(self);
    follow_window(self, on_window);
    if (on_window) ask_redraw(self);
}

// After a failure: the root drawn as Kivy draws it, for the rest of the run.
void give_up(const py::object& self) {
    self.attr("_following") = false;
    follow_window(self, false);
    uninstall(self);
    self.attr("root").attr("funbind")("parent", self.attr("_root_moved"));
}

// Runs `step`; after a failure, the root is drawn as Kivy draws it for the rest of the run,
// into the framebuffer bound before the step.
template <typename Step>
void guarded(const py::object& self, Step step) {
    const FramebufferBinding bound;
    try {
        step();
    } catch (py::error_already_set& error) {
        log_error_with_trace(error, "The window is drawn without its cached layers from now on.");
        give_up(self);
        bound.restore();
    } catch (const std::exception& error) {
        log_error("The window is drawn without its cached layers from now on: %s", error.what());
        give_up(self);
        bound.restore();
    }
}

// Before each frame Kivy draws: the plan again whenever something inside the cached picture
// changed, or a widget taken out of it moved, changed its opacity or left.
void before_draw(py::object self, const py::args&) {
    guarded(self, [&] {
        if (!installed(self) && !install(self)) return;
        if (window_copy_broken(self.attr("_brackets"))) {
            throw std::runtime_error("the window's picture could not be copied");
        }
        keep_window_copy(self.attr("_brackets"), !changes_again(self.attr("root")));
        if (!py::bool_(self.attr("_dirty")) && !py::bool_(self.attr("_fbo").attr("needs_redraw"))) return;
        self.attr("_dirty") = false;
        const py::tuple size = window().attr("size");
        apply(self, plan_layers(self.attr("root"), size[0].cast<int>(), size[1].cast<int>()));
    });
}

void layer_moved(py::object self, const py::object& widget, const py::object&) {
    py::dict records = held(self);
    const py::int_ key = key_of(widget);
    if (!records.contains(key)) return;
    py::list record = records.attr("pop")(key);
    leave_wrapper(self, record);  // Kivy took nothing out of the old parent: the canvas is already out
    watch(self, widget, false);
    ask_redraw(self);
}

void window_resized(py::object self, const py::object&, const py::object& size) {
    if (!installed(self)) return;
    guarded(self, [&] {
        const py::object fbo = self.attr("_fbo");
        fbo.attr("size") = size;
        draw_through_the_window(self, self.attr("_group"), fbo, size);
        ask_redraw(self);
    });
}

// A GL context made anew (a mobile app back from a pause): Kivy has made its own objects again
// and the copy is made again in the new context.
void context_reloaded(py::object self, const py::args&) {
    if (!installed(self)) return;
    guarded(self, [&] {
        draw_through_the_window(self, self.attr("_group"), self.attr("_fbo"), window().attr("size"), true);
        ask_redraw(self);
    });
}

// The window's clear colour shows wherever the root draws nothing: the picture is drawn anew.
void clear_colour_changed(py::object self, const py::args&) {
    if (installed(self)) self.attr("_fbo").attr("ask_update")();
}

py::object still_layers_class() {
    PYBIND11_CONSTINIT static py::gil_safe_call_once_and_store<py::object> cls;
    return cls
        .call_once_and_store_result([] {
            ClassBuilder builder("StillLayers", "QuorvCode.toolkit", {object_type()});
            builder.method("_root_moved", &root_moved)
                .method("_before_draw", &before_draw)
                .method("_layer_moved", &layer_moved)
                .method("_layer_changed", [](py::object self, const py::args&) { ask_redraw(self); })
                .method("_window_resized", &window_resized)
                .method("_context_reloaded", &context_reloaded)
                .method("_clear_colour_changed", &clear_colour_changed)
                .method("_clear_window", &clear_window)
                .method("_copies_kept", [](const py::object& self) {
                    return installed(self) ? window_copies_kept(self.attr("_brackets")) : 0;
                });
            return builder.build();
        })
        .get_stored();
}

}  // namespace

void keep_still_layers(const py::object& root) {
    py::object self = still_layers_class()();
    self.attr("root") = root;
    self.attr("_held") = py::dict();
    self.attr("_following") = false;
    self.attr("_dirty") = true;
    for (const char* name : {"_fbo", "_group", "_live", "_brackets"}) self.attr(name) = py::none();
    root.attr("_still_layers") = self;
    kivy_context.get().attr("get_context")().attr("add_reload_observer")(self.attr("_context_reloaded"));
    root.attr("fbind")("parent", self.attr("_root_moved"));
    root_moved(self, root, root.attr("parent"));
}

}  // namespace quorv::toolkit
