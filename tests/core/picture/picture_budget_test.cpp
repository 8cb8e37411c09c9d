/*
 * Checks the two stages of PixelBudget: refuse_frame judges one frame's size with no state, while
 * keep adds frames up in an object. Both give a false value when the frame is accepted and
 * otherwise the reason as text.
 */
#include "core/picture/picture_budget.hpp"

#include <gtest/gtest.h>

#include "core/picture/picture_limits.hpp"

namespace quorv::core::picture {
namespace {

TEST(PixelBudget, RefusesAFrameTooLargeBeforeItIsDecoded) {
    // 4096 x 256 is exactly 1048576, so the limit itself is still allowed.
    EXPECT_FALSE(PixelBudget::refuse_frame(kMaxSide, kMaxFramePixels / kMaxSide));
    EXPECT_EQ(PixelBudget::refuse_frame(kMaxSide, kMaxFramePixels / kMaxSide + 1),
              "its frames are 4096x257 pixels, more than 1048576 each");
    EXPECT_EQ(PixelBudget::refuse_frame(16000, 16000), "its frames are 16000x16000 pixels, more than 1048576 each");
    EXPECT_FALSE(PixelBudget::refuse_frame(5000, 2));  // decoded, then scaled down before it is a texture
    EXPECT_EQ(PixelBudget::refuse_frame(0, 10), "it has no pixels");
}

TEST(PixelBudget, HoldsTheFramesKeptTogether) {
    PixelBudget uploaded;  // an uploaded animated avatar: 20 frames of 256x256
    for (int frame = 0; frame < 20; ++frame) EXPECT_FALSE(uploaded.keep(256, 256));
    PixelBudget large;
    // Four frames of 1024 x 1024 fill the total of 4194304 exactly, so a single pixel more is
    // refused.
    for (int frame = 0; frame < 4; ++frame) EXPECT_FALSE(large.keep(1024, 1024));
    EXPECT_EQ(large.keep(1, 1), "its frames hold more than 4194304 pixels");
    PixelBudget many;
    for (std::size_t frame = 0; frame < kMaxFrames; ++frame) EXPECT_FALSE(many.keep(1, 1));
    EXPECT_EQ(many.keep(1, 1), "it has more than 200 frames");
    EXPECT_TRUE(PixelBudget().keep(2048, 2048));  // one frame past the frame cap
    // The same size passed refuse_frame above; the limit on a side holds for frames that are kept.
    EXPECT_EQ(PixelBudget().keep(5000, 2), "it is 5000x2 pixels, more than 4096 on a side");
}

}  // namespace
}  // namespace quorv::core::picture
