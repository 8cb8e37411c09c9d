#pragma once
// The pixel size an avatar image is drawn at: never enlarged, the longer side at most the limit.
namespace quorv::core::avatar {

struct PixelSize {
    long width;
    long height;
    bool operator==(const PixelSize&) const = default;
};

// Both sides scaled by one factor in double precision and truncated toward zero, each at
// least 1; images whose longer side is within `max_size` keep their size.
PixelSize scaled_size(long width, long height, long max_size);

}  // namespace quorv::core::avatar
