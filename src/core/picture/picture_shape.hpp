#pragma once
// What a picture's header says of it, read before anything is decoded: its format, the
// size of its frames and how many it holds.
#include <optional>
#include <string>
#include <string_view>

namespace quorv::core::picture {

enum class PictureFormat { Png, Jpeg, Gif, Bmp, Webp, Zip };

struct PictureShape {
    PictureFormat format;
    long width = 0;   // of each frame (a GIF's canvas); 0 for an archive, whose members tell
    long height = 0;
    long frames = 1;
};

// The shape of the picture `bytes` holds, or nullopt when they hold no picture the game
// reads (an unknown format, a header cut short).
std::optional<PictureShape> read_shape(std::string_view bytes);

// The file name extension the image loaders know a format by ("png", ...).
const char* extension_of(PictureFormat format);

// The pixels still allowed, all frames of one picture together.
class PixelBudget {
public:
    // Takes the frames of `shape`; the reason when they pass a limit.
    std::optional<std::string> take(const PictureShape& shape);

private:
    long long pixels_ = 0;
    long long frames_ = 0;
};

}  // namespace quorv::core::picture
