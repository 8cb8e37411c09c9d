#pragma once
// The still layers kept as the window's framebuffer drew them. A Kivy Fbo serves as the gate:
// Kivy applies its content only when an instruction inside flagged a change. That content is
// bracketed so that it draws into the window's framebuffer (just cleared, at the start of the
// frame) and is then copied, sample for sample, into a buffer of the window's own format; on
// every other frame that buffer is copied back into the window. So the window holds exactly what
// it would have drawn itself, whatever samples per pixel it has and however it shows them.
// A new copy (a new size, a new context) is put back only from its second keep on: the window
// system may resize the window's framebuffer only after the first frame drawn at the new size.
//
// A frame after which the layers are drawn anew at once (a screen sliding in) is not kept: the
// next frame that would put its picture back draws the layers instead, and keeps them. Where the
// gate is the first thing the window draws, the window's own clear is left to the brackets: a
// frame that puts the picture back overwrites every sample without it, and one that draws the
// layers clears first, as the window would have.
//
// Every copy is checked: when the driver cannot copy back (its objects lost with the context,
// a format it will not blit), the gate is flagged in the same frame, so the window draws the
// layers itself; the copy is then broken and its owner draws without it.
#include <pybind11/pybind11.h>

#include <stdexcept>

namespace quorv::toolkit {

namespace py = pybind11;

// The driver, the window's format or its size admit no such copy.
class NoWindowCopy : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// [Callback(put back), Callback(into the window), Callback(kept), owner] for a window of
// `width` x `height` pixels whose framebuffer is bound now, around the Fbo `gate`: the first
// goes right before the gate, the other two at the start and the end of its content. Raises
// NoWindowCopy.
py::list window_copy_brackets(const py::object& gate, int width, int height);

// True once a copy of these brackets failed: the window must draw its layers without them.
bool window_copy_broken(const py::list& brackets);

// Whether the frame drawn now is kept: false when the layers will be drawn anew at the next
// frame anyway.
void keep_window_copy(const py::list& brackets, bool kept);

// Whether the brackets clear the window (to `colour`, RGBA) in a frame that draws the layers:
// the window itself does not clear before the gate.
void clear_before_the_gate(const py::list& brackets, bool clears, const py::sequence& colour);

// The frames kept so far.
int window_copies_kept(const py::list& brackets);

// Frees the GL objects of the brackets (with the GL context current); with `context_lost`, the
// objects died with the old context and their names are only dropped.
void free_window_copy(const py::list& brackets, bool context_lost = false);

}  // namespace quorv::toolkit
