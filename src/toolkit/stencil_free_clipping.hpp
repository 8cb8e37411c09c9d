#pragma once
// Kivy's images and screen manager drawn without the stencil buffer.
//
// Kivy's Image clips every picture to its box with a stencil push and pop, for the part that
// fit_mode "cover" lets overflow; its ScreenManager clips its screens the same way. A push at
// the first level clears the window's whole stencil buffer, and every push and pop draws the
// box once more: under a software renderer these make most of a frame's cost. With this, an
// image is one rectangle ("cover" is cropped by its texture coordinates, which shows the same
// pixels) and the screen manager clips with a scissor box. Called once per process is enough,
// before the first image or screen manager is made; later calls change nothing.
namespace quorv::toolkit {

void clip_without_stencil();

}  // namespace quorv::toolkit
