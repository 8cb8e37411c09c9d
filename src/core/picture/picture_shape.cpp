/*
 * Reads a picture's format, frame size and frame count from its raw bytes, and charges them
 * against pixel and frame limits. read_shape picks the format by the leading signature and hands a
 * Bytes view to that format's reader, which finds the sides at fixed offsets or by walking the
 * blocks. Reads past the end come back as nullopt, and the readers pass that on or stop there.
 * PixelBudget adds up the shapes given to it, keeping its totals from call to call.
 */
#include "core/picture/picture_shape.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/picture/picture_limits.hpp"

namespace quorv::core::picture {

namespace {

// Reads of fixed-width numbers; nullopt past the end.
struct Bytes {
    std::string_view data;

    [[nodiscard]] bool has(std::size_t at, std::size_t length) const {
        // Subtracts instead of computing at + length, which could wrap around for a huge offset
        // and pass the test.
        return at <= data.size() && length <= data.size() - at;
    }
    // The `length` bytes at `at`, or fewer where the data ends.
    [[nodiscard]] std::string_view text(std::size_t at, std::size_t length) const {
        return at < data.size() ? data.substr(at, length) : std::string_view();
    }
    [[nodiscard]] std::optional<std::uint32_t> u8(std::size_t at) const {
        if (!has(at, 1)) return std::nullopt;
        return static_cast<unsigned char>(data[at]);
    }
    [[nodiscard]] std::optional<std::uint32_t> be(std::size_t at, int length) const {
        if (!has(at, static_cast<std::size_t>(length))) return std::nullopt;
        std::uint32_t value = 0;
        // The cast keeps a byte of 0x80 or more from being sign-extended over the others. Bytes 01
        // 02 give 0x0102, 258.
        for (int i = 0; i < length; ++i) value = (value << 8) | static_cast<unsigned char>(data[at + i]);
        return value;
    }
    [[nodiscard]] std::optional<std::uint32_t> le(std::size_t at, int length) const {
        if (!has(at, static_cast<std::size_t>(length))) return std::nullopt;
        std::uint32_t value = 0;
        for (int i = length - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(data[at + i]);
        return value;
    }
};

std::optional<PictureShape> sized(PictureFormat format, std::optional<std::uint32_t> width,
                                  std::optional<std::uint32_t> height) {
    if (!width || !height) return std::nullopt;
    return PictureShape{format, static_cast<long>(*width), static_cast<long>(*height), 1};
}

std::optional<PictureShape> png_shape(const Bytes& b) {
    // After the 8-byte signature come a 4-byte length and the chunk type, so IHDR stands at 12 and
    // its data, width then height, at 16.
    if (b.text(12, 4) != "IHDR") return std::nullopt;
    return sized(PictureFormat::Png, b.be(16, 4), b.be(20, 4));
}

// The first frame header (SOFn) of the marker segments.
std::optional<PictureShape> jpeg_shape(const Bytes& b) {
    std::size_t at = 2;
    while (true) {
        const auto mark = b.u8(at);
        if (!mark || *mark != 0xFF) return std::nullopt;
        auto marker = b.u8(at + 1);
        while (marker && *marker == 0xFF) marker = b.u8(++at + 1);  // fill bytes
        if (!marker) return std::nullopt;
        at += 2;
        if (*marker == 0x01 || (*marker >= 0xD0 && *marker <= 0xD9)) continue;  // no length
        const auto length = b.be(at, 2);
        if (!length || *length < 2) return std::nullopt;
        // C4, C8 and CC lie in the SOFn range but are no frame headers: they mark Huffman tables,
        // a reserved segment and arithmetic coding conditions.
        const bool frame_header = *marker >= 0xC0 && *marker <= 0xCF && *marker != 0xC4 && *marker != 0xC8 &&
                                  *marker != 0xCC;
        // `at` is on the length field: 2 bytes of length and 1 of precision put the height at +3
        // and the width at +5.
        if (frame_header) return sized(PictureFormat::Jpeg, b.be(at + 5, 2), b.be(at + 3, 2));
        at += *length;
    }
}

// Skips the data sub-blocks starting at `at`; the offset past their end, nullopt when cut short.
std::optional<std::size_t> past_sub_blocks(const Bytes& b, std::size_t at) {
    while (true) {
        const auto length = b.u8(at);
        if (!length) return std::nullopt;
        at += 1 + *length;
        if (*length == 0) return at;
    }
}

// The canvas holds the logical screen and every frame placed on it; each frame is decoded
// to a whole canvas. A byte that starts no block is skipped, as the GIF decoder skips it and
// reads on, so frames after it count too.
std::optional<PictureShape> gif_shape(const Bytes& b) {
    const auto width = b.le(6, 2);
    const auto height = b.le(8, 2);
    const auto flags = b.u8(10);
    if (!width || !height || !flags) return std::nullopt;
    PictureShape shape{PictureFormat::Gif, static_cast<long>(*width), static_cast<long>(*height), 0};
    // 13 bytes of header, then a global colour table if bit 7 is set, of 3 bytes for each of
    // 2^(n+1) colours: flags 0xF7 give n = 7, 768 bytes and a first block at 781.
    std::size_t at = 13 + ((*flags & 0x80) ? 3u << ((*flags & 7) + 1) : 0);
    while (const auto block = b.u8(at)) {
        std::optional<std::size_t> next;
        if (*block == 0x3B) break;  // the trailer
        if (*block == 0x21) {
            next = past_sub_blocks(b, at + 2);
        } else if (*block == 0x2C) {
            const auto left = b.le(at + 1, 2), top = b.le(at + 3, 2), w = b.le(at + 5, 2), h = b.le(at + 7, 2);
            const auto frame_flags = b.u8(at + 9);
            if (!left || !top || !w || !h || !frame_flags) break;
            // Counted before its data is skipped, so a frame cut short there still counts.
            ++shape.frames;
            // A frame may reach past the logical screen: at left 100 with width 50 it widens a
            // 120-pixel screen to 150.
            shape.width = std::max<long>(shape.width, static_cast<long>(*left + *w));
            shape.height = std::max<long>(shape.height, static_cast<long>(*top + *h));
            const std::size_t table = (*frame_flags & 0x80) ? 3u << ((*frame_flags & 7) + 1) : 0;
            next = past_sub_blocks(b, at + 10 + table + 1);  // after the LZW code size
        } else {
            next = at + 1;
        }
        if (!next) break;  // the data ends: no further frame
        at = *next;
    }
    if (shape.frames == 0) return std::nullopt;
    return shape;
}

std::optional<PictureShape> bmp_shape(const Bytes& b) {
    const auto header = b.le(14, 4);
    if (!header) return std::nullopt;
    // A 12-byte header is the old core header with 16-bit sides; the larger ones hold 32-bit
    // sides.
    if (*header == 12) return sized(PictureFormat::Bmp, b.le(18, 2), b.le(20, 2));
    const auto width = b.le(18, 4), height = b.le(22, 4);
    if (!width || !height) return std::nullopt;
    // Both are signed: a negative height is a picture stored top row first.
    const auto side = [](std::uint32_t value) { return std::labs(static_cast<long>(static_cast<std::int32_t>(value))); };
    return PictureShape{PictureFormat::Bmp, side(*width), side(*height), 1};
}

std::optional<PictureShape> webp_shape(const Bytes& b) {
    const std::string_view chunk = b.text(12, 4);
    if (chunk == "VP8X") {
        const auto w = b.le(24, 3), h = b.le(27, 3);
        if (!w || !h) return std::nullopt;
        // VP8X stores each side less one in 24 bits, so a stored 0 means 1 pixel.
        return PictureShape{PictureFormat::Webp, static_cast<long>(*w) + 1, static_cast<long>(*h) + 1, 1};
    }
    if (chunk == "VP8 ") {
        const auto w = b.le(26, 2), h = b.le(28, 2);
        if (!w || !h) return std::nullopt;
        // The low 14 bits are the side; the top two are a scaling hint.
        return sized(PictureFormat::Webp, *w & 0x3FFF, *h & 0x3FFF);
    }
    if (chunk == "VP8L") {
        const auto bits = b.le(21, 4);
        if (!bits) return std::nullopt;
        // Width and height, each less one, are packed in 14 bits apiece after the signature byte
        // at 20.
        return sized(PictureFormat::Webp, (*bits & 0x3FFF) + 1, ((*bits >> 14) & 0x3FFF) + 1);
    }
    return std::nullopt;
}

}  // namespace

std::optional<PictureShape> read_shape(std::string_view bytes) {
    const Bytes b{bytes};
    if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return png_shape(b);
    if (bytes.starts_with("\xFF\xD8")) return jpeg_shape(b);
    if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return gif_shape(b);
    if (bytes.starts_with("BM")) return bmp_shape(b);
    if (bytes.starts_with("RIFF") && b.text(8, 4) == "WEBP") return webp_shape(b);
    if (bytes.starts_with("PK\x03\x04") || bytes.starts_with(std::string_view("PK\x05\x06", 4))) {
        // With no sides of its own an archive would be refused by PixelBudget::take, so its
        // members are what has to be measured.
        return PictureShape{PictureFormat::Zip, 0, 0, 0};
    }
    return std::nullopt;
}

const char* extension_of(PictureFormat format) {
    switch (format) {
        case PictureFormat::Png: return "png";
        case PictureFormat::Jpeg: return "jpg";
        case PictureFormat::Gif: return "gif";
        case PictureFormat::Bmp: return "bmp";
        case PictureFormat::Webp: return "webp";
        case PictureFormat::Zip: return "zip";
    }
    return "";
}

// The side checks come first, so a shape refused by them leaves the totals unchanged; one refused
// further down stays counted.
std::optional<std::string> PixelBudget::take(const PictureShape& shape) {
    if (shape.width <= 0 || shape.height <= 0) return "it has no pixels";
    if (shape.width > kMaxSide || shape.height > kMaxSide) {
        return "it is " + std::to_string(shape.width) + "x" + std::to_string(shape.height) + " pixels, more than " +
               std::to_string(kMaxSide) + " on a side";
    }
    frames_ += shape.frames;
    if (frames_ > static_cast<long long>(kMaxFrames)) return "it has more than " + std::to_string(kMaxFrames) + " frames";
    // Widened to long long before multiplying, as long may have 32 bits. The limit itself still
    // passes: 64 frames of 256x256 make exactly 4194304 pixels, and a 65th is refused.
    pixels_ += static_cast<long long>(shape.width) * shape.height * shape.frames;
    if (pixels_ > kMaxPixels) return "its frames hold more than " + std::to_string(kMaxPixels) + " pixels";
    return std::nullopt;
}

}  // namespace quorv::core::picture
