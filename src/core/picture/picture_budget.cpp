/*
 * Checks frame sizes against fixed limits and keeps running totals for one picture, so each
 * picture needs its own PixelBudget. A refusal comes back as a clause beginning with "it" or
 * "its"; nullopt means accepted. A value equal to a limit still passes.
 */
#include "core/picture/picture_budget.hpp"

#include "core/picture/picture_limits.hpp"

namespace quorv::core::picture {

namespace {
std::string pixels(long width, long height) { return std::to_string(width) + "x" + std::to_string(height); }
}  // namespace

std::optional<std::string> PixelBudget::refuse_frame(long width, long height) {
    if (width <= 0 || height <= 0) return "it has no pixels";
    // Widened before multiplying, since 100,000 x 100,000 does not fit a 32-bit long.
    if (static_cast<long long>(width) * height > kMaxFramePixels) {
        return "its frames are " + pixels(width, height) + " pixels, more than " + std::to_string(kMaxFramePixels) +
               " each";
    }
    return std::nullopt;
}

std::optional<std::string> PixelBudget::keep(long width, long height) {
    if (auto refusal = refuse_frame(width, height)) return refusal;
    if (width > kMaxSide || height > kMaxSide) {
        return "it is " + pixels(width, height) + " pixels, more than " + std::to_string(kMaxSide) + " on a side";
    }
    // Frames refused above are not counted. From here on the totals stay raised after a refusal,
    // so once one has passed its limit, later frames are refused too.
    if (++frames_ > static_cast<long long>(kMaxFrames)) {
        return "it has more than " + std::to_string(kMaxFrames) + " frames";
    }
    pixels_ += static_cast<long long>(width) * height;
    if (pixels_ > kMaxPixels) return "its frames hold more than " + std::to_string(kMaxPixels) + " pixels";
    return std::nullopt;
}

}  // namespace quorv::core::picture
