/*
 * Fits an image into a square limit by shrinking both sides with one factor.
 */
#include "core/avatar/frame_size.hpp"

#include <algorithm>

namespace quorv::core::avatar {

PixelSize scaled_size(long width, long height, long max_size) {
    if (std::max(width, height) <= max_size) return {width, height};
    const double limit = static_cast<double>(max_size);
    const double scale = std::min({limit / static_cast<double>(width), limit / static_cast<double>(height), 1.0});
    const auto side = [scale](long length) {
        // A 400 by 1 image with limit 100 has scale 0.25; its height truncates to 0 and is raised
        // to 1.
        return std::max(1L, static_cast<long>(static_cast<double>(length) * scale));
    };
    return {side(width), side(height)};
}

}  // namespace quorv::core::avatar
