#pragma once
// The GL framebuffer bound at one moment, to bind again later: a Kivy Fbo that fails to take a
// size leaves its own framebuffer bound.

namespace quorv::toolkit {

class FramebufferBinding {
public:
    // Notes the framebuffer bound now.
    FramebufferBinding();

    // Binds the noted framebuffer again, unless it is the one bound.
    void restore() const;

private:
    unsigned bound_ = 0;
};

}  // namespace quorv::toolkit
