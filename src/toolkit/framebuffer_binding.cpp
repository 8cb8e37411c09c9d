/*
 * Asks GL which framebuffer is bound at construction, and again on restore to compare.
 */
#include "toolkit/framebuffer_binding.hpp"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

namespace quorv::toolkit {

namespace {

unsigned bound_now() {
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    return static_cast<unsigned>(bound);
}

}  // namespace

FramebufferBinding::FramebufferBinding() : bound_(bound_now()) {}

// Like the constructor, needs the GL context current on the calling thread.
void FramebufferBinding::restore() const {
    if (bound_now() != bound_) glBindFramebuffer(GL_FRAMEBUFFER, bound_);
}

}  // namespace quorv::toolkit
