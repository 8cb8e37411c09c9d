#pragma once
// The pixels a picture from outside may hold, counted for what its decoder makes: each frame
// before it is decoded, and the frames kept, all of one picture together.
#include <optional>
#include <string>

namespace quorv::core::picture {

class PixelBudget {
public:
    // The reason a frame of width x height pixels may not be decoded, or nullopt.
    [[nodiscard]] static std::optional<std::string> refuse_frame(long width, long height);

    // Counts a frame of width x height kept, to become a texture; the reason when it is too long
    // on a side for one, or when the frames kept pass a limit.
    std::optional<std::string> keep(long width, long height);

private:
    long long pixels_ = 0;
    long long frames_ = 0;
};

}  // namespace quorv::core::picture
