#pragma once
// The still layers kept as the window's framebuffer drew them. A Kivy Fbo serves as the gate:
// Kivy applies its content only when an instruction inside flagged a change. That content is
// bracketed so that it draws into the window's framebuffer (just cleared, at the start of the
// frame) and is then copied, sample for sample, into a buffer of the window's own format; on
// every other frame that buffer is copied back into the window. So the window holds exactly what
// it would have drawn itself, whatever samples per pixel it has and however it shows them.
#include <pybind11/pybind11.h>

namespace quorv::toolkit {

namespace py = pybind11;

// [Callback(into the window), Callback(kept), Callback(put back), owner] for a window of
// `width` x `height` pixels whose framebuffer is bound now: the first two go at the start and
// the end of the Fbo's content, the third right after the Fbo.
py::list window_copy_brackets(int width, int height);

// Frees the GL objects of brackets made by window_copy_brackets (with the GL context current).
void free_window_copy(const py::list& brackets);

}  // namespace quorv::toolkit
