#include "toolkit/window_drawn_picture.hpp"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

#include "toolkit/module_imports.hpp"

namespace quorv::toolkit {

namespace {

PYBIND11_CONSTINIT HeldModule kivy_graphics("kivy.graphics");
PYBIND11_CONSTINIT HeldModule functools("functools");

// Drops the errors left by earlier calls, so that the next check sees only ours. Bounded: a
// lost context may report an error at every call.
void clear_gl_errors() {
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

bool gl_failed() { return glGetError() != GL_NO_ERROR; }

// Whether the driver blits between framebuffers and keeps multisample renderbuffers: desktop GL
// 3.0 or its framebuffer extension; GLES 3.0, which blits into no multisample buffer.
bool blits_framebuffers(GLint samples) {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version == nullptr) return false;
    constexpr const char* kEs = "OpenGL ES ";
    const bool es = std::strncmp(version, kEs, std::strlen(kEs)) == 0;
    int major = 0;
    if (std::sscanf(es ? version + std::strlen(kEs) : version, "%d", &major) != 1) return false;
    if (es) return major >= 3 && samples == 0;
    if (major >= 3) return true;
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions != nullptr && std::strstr(extensions, "GL_ARB_framebuffer_object") != nullptr;
}

class WindowCopy {
public:
    WindowCopy(int width, int height) : width_(width), height_(height) {
        clear_gl_errors();
        GLint window = 0;
        GLint samples = 0;
        GLint alpha_bits = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &window);
        glGetIntegerv(GL_SAMPLES, &samples);
        glGetIntegerv(GL_ALPHA_BITS, &alpha_bits);
        window_ = static_cast<GLuint>(window);
        if (gl_failed() || !blits_framebuffers(samples)) throw NoWindowCopy("the driver copies no framebuffer");
        GLint max_size = 0;
        GLint max_samples = 0;
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &max_size);
        glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
        if (gl_failed() || width <= 0 || height <= 0 || width > max_size || height > max_size ||
            samples > max_samples) {
            throw NoWindowCopy("no buffer of the window's size or samples can be made");
        }
        GLint renderbuffer_before = 0;
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer_before);
        glGenRenderbuffers(1, &colour_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, alpha_bits > 0 ? GL_RGBA8 : GL_RGB8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbuffer_before));
        glGenFramebuffers(1, &kept_);
        glBindFramebuffer(GL_FRAMEBUFFER, kept_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        glBindFramebuffer(GL_FRAMEBUFFER, window_);
        if (gl_failed() || status != GL_FRAMEBUFFER_COMPLETE) {
            free();
            throw NoWindowCopy("no buffer of the window's format could be made");
        }
    }

    void free() {
        if (kept_ != 0) glDeleteFramebuffers(1, &kept_);
        if (colour_ != 0) glDeleteRenderbuffers(1, &colour_);
        forget();
    }

    void forget() { kept_ = colour_ = 0; }

    [[nodiscard]] bool broken() const { return broken_; }

    // Before the gate: the window's framebuffer is the one bound now. True when the window holds
    // the kept picture, or the gate draws it this frame; false when the gate must draw.
    bool put_back(bool gate_draws) {
        GLint window = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &window);
        window_ = static_cast<GLuint>(window);
        if (!gate_draws && keeps_ >= kTrustedKeep && !stale_ && !broken_) {
            if (copy(kept_, window_)) return true;
            broken_ = true;
        }
        if (clears_) clear_window();
        // Drawn in place of the picture: kept, whatever was foreseen, so that a change foreseen
        // wrongly costs one frame drawn anew, not all of them.
        if (!gate_draws) keeps_this_frame_ = true;
        return gate_draws;
    }

    void draw_into_the_window() { glBindFramebuffer(GL_FRAMEBUFFER, window_); }

    // The window holds what the layers drew this frame, so only the next frames miss it.
    void keep() {
        if (!keeps_this_frame_) {
            stale_ = true;
            return;
        }
        stale_ = false;
        if (!copy(window_, kept_)) broken_ = true;
        if (keeps_ < kTrustedKeep) ++keeps_;
        ++kept_frames_;
    }

    void keep_this_frame(bool kept) { keeps_this_frame_ = kept; }

    void clear_before_the_gate(bool clears, const std::array<GLfloat, 4>& colour) {
        clears_ = clears;
        clear_colour_ = colour;
    }

    [[nodiscard]] int kept_frames() const { return kept_frames_; }

private:
    // What the window's own clear does: its colour, depth and stencil. Nothing is drawn before
    // the gate, so the state is the one the window clears in.
    void clear_window() const {
        glClearColor(clear_colour_[0], clear_colour_[1], clear_colour_[2], clear_colour_[3]);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }

    bool copy(GLuint from, GLuint to) const {
        clear_gl_errors();
        const GLboolean scissored = glIsEnabled(GL_SCISSOR_TEST);
        if (scissored) glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        const bool failed = gl_failed();
        glBindFramebuffer(GL_FRAMEBUFFER, window_);
        if (scissored) glEnable(GL_SCISSOR_TEST);
        return !failed;
    }

    // The window system may resize the window's framebuffer a frame after the window reports its
    // new size, so the first frame drawn for a copy can be cut to the old size: the second keep
    // is the first one put back.
    static constexpr int kTrustedKeep = 2;

    int width_;
    int height_;
    int keeps_ = 0;
    int kept_frames_ = 0;
    bool keeps_this_frame_ = true;
    bool stale_ = false;  // the last frame the gate drew was not kept
    bool clears_ = false;
    std::array<GLfloat, 4> clear_colour_{0, 0, 0, 1};
    GLuint window_ = 0;
    GLuint kept_ = 0;
    GLuint colour_ = 0;
    bool broken_ = false;
};

using Held = std::shared_ptr<WindowCopy>;

Held held_copy(const py::list& brackets) { return *brackets[3].cast<py::capsule>().get_pointer<Held>(); }

py::object callback(const py::object& step) { return kivy_graphics.get().attr("Callback")(step); }

// A Callback instruction running `step` on the copy; true: the instruction's work is done.
py::object callback(const Held& copy, void (WindowCopy::*step)()) {
    return callback(py::cpp_function([copy, step](const py::handle&) {
        ((*copy).*step)();
        return true;
    }));
}

// Puts the kept picture back unless the gate draws this frame; when it cannot, the gate draws
// the layers into the window now, in place of the picture. The gate comes through a partial,
// which the garbage collector sees.
py::object put_back_callback(const Held& copy, const py::object& gate) {
    py::cpp_function step([copy](const py::object& fbo, const py::handle&) {
        if (!copy->put_back(py::bool_(fbo.attr("needs_redraw")))) fbo.attr("ask_update")();
        return true;
    });
    return callback(functools.get().attr("partial")(step, gate));
}

}  // namespace

py::list window_copy_brackets(const py::object& gate, int width, int height) {
    auto copy = std::make_shared<WindowCopy>(width, height);
    py::list brackets;
    brackets.append(put_back_callback(copy, gate));
    brackets.append(callback(copy, &WindowCopy::draw_into_the_window));
    brackets.append(callback(copy, &WindowCopy::keep));
    brackets.append(py::capsule(new Held(copy), [](void* held) { delete static_cast<Held*>(held); }));
    return brackets;
}

bool window_copy_broken(const py::list& brackets) { return held_copy(brackets)->broken(); }

void keep_window_copy(const py::list& brackets, bool kept) { held_copy(brackets)->keep_this_frame(kept); }

void clear_before_the_gate(const py::list& brackets, bool clears, const py::sequence& colour) {
    std::array<GLfloat, 4> rgba{0, 0, 0, 1};
    for (std::size_t i = 0; i < rgba.size() && i < py::len(colour); ++i) rgba[i] = colour[i].cast<GLfloat>();
    held_copy(brackets)->clear_before_the_gate(clears, rgba);
}

int window_copies_kept(const py::list& brackets) { return held_copy(brackets)->kept_frames(); }

void free_window_copy(const py::list& brackets, bool context_lost) {
    const Held copy = held_copy(brackets);
    if (context_lost) copy->forget();
    else copy->free();
}

}  // namespace quorv::toolkit
