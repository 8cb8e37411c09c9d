#include "toolkit/window_drawn_picture.hpp"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <memory>
#include <stdexcept>

#include "toolkit/module_imports.hpp"

namespace quorv::toolkit {

namespace {

PYBIND11_CONSTINIT HeldModule kivy_graphics("kivy.graphics");

class WindowCopy {
public:
    WindowCopy(int width, int height) : width_(width), height_(height) {
        GLint window = 0;
        GLint samples = 0;
        GLint alpha_bits = 0;
        GLint renderbuffer_before = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &window);
        glGetIntegerv(GL_SAMPLES, &samples);
        glGetIntegerv(GL_ALPHA_BITS, &alpha_bits);
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer_before);
        window_ = static_cast<GLuint>(window);
        glGenRenderbuffers(1, &colour_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, alpha_bits > 0 ? GL_RGBA8 : GL_RGB8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbuffer_before));
        glGenFramebuffers(1, &kept_);
        glBindFramebuffer(GL_FRAMEBUFFER, kept_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        glBindFramebuffer(GL_FRAMEBUFFER, window_);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            free();
            throw std::runtime_error("no buffer of the window's format could be made");
        }
    }

    void free() {
        if (kept_ != 0) glDeleteFramebuffers(1, &kept_);
        if (colour_ != 0) glDeleteRenderbuffers(1, &colour_);
        kept_ = colour_ = 0;
    }

    void draw_into_the_window() { glBindFramebuffer(GL_FRAMEBUFFER, window_); }

    void keep() {
        copy(window_, kept_);
        fresh_ = true;
    }

    void put_back() {
        if (!fresh_) copy(kept_, window_);
        fresh_ = false;
    }

private:
    void copy(GLuint from, GLuint to) const {
        const GLboolean scissored = glIsEnabled(GL_SCISSOR_TEST);
        if (scissored) glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, window_);
        if (scissored) glEnable(GL_SCISSOR_TEST);
    }

    int width_;
    int height_;
    GLuint window_ = 0;
    GLuint kept_ = 0;
    GLuint colour_ = 0;
    bool fresh_ = false;  // kept during this frame: the window holds it already
};

using Held = std::shared_ptr<WindowCopy>;

// A Callback instruction running `step` on the copy; true: the instruction's work is done.
py::object callback(const Held& copy, void (WindowCopy::*step)()) {
    return kivy_graphics.get().attr("Callback")(py::cpp_function([copy, step](const py::handle&) {
        ((*copy).*step)();
        return true;
    }));
}

}  // namespace

py::list window_copy_brackets(int width, int height) {
    auto copy = std::make_shared<WindowCopy>(width, height);
    py::list brackets;
    brackets.append(callback(copy, &WindowCopy::draw_into_the_window));
    brackets.append(callback(copy, &WindowCopy::keep));
    brackets.append(callback(copy, &WindowCopy::put_back));
    brackets.append(py::capsule(new Held(copy), [](void* held) { delete static_cast<Held*>(held); }));
    return brackets;
}

void free_window_copy(const py::list& brackets) { (*brackets[3].cast<py::capsule>().get_pointer<Held>())->free(); }

}  // namespace quorv::toolkit
