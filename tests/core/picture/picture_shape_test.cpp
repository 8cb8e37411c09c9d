/*
 * Builds the smallest headers of several picture formats and checks the size and frame count that
 * read_shape finds in them. The last test hands such shapes to PixelBudget::take, which gives a
 * true value when it refuses one. Little or no image data follows the headers, so the results have
 * to come from the headers and block structure.
 */
#include "core/picture/picture_shape.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/picture/picture_limits.hpp"

namespace quorv::core::picture {
namespace {

// Highest byte first, as PNG stores numbers: be32(13) gives 00 00 00 0D. Each cast keeps only the
// low eight bits.
std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
std::string le16(std::uint32_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string le32(std::uint32_t v) { return le16(v) + le16(v >> 16); }

// Ends after the 13 bytes of IHDR data, with no checksum and no further chunk, so 16000 x 16000
// costs only 29 bytes.
std::string png(std::uint32_t w, std::uint32_t h) {
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) + std::string("\x08\x06\0\0\0", 5);
}

std::string jpeg(std::uint32_t w, std::uint32_t h) {
    // The segment length counts its own two bytes: 0x10 is 16, which is 2 + 14.
    std::string app0 = std::string("\xFF\xE0", 2) + std::string("\x00\x10", 2) + std::string(14, 'j');
    // A progressive frame header, where the height comes before the width. Its length 0x11 is 17:
    // 2 for itself, 1 for precision, 4 for the size and 10 for the rest.
    std::string sof = std::string("\xFF\xC2\x00\x11\x08", 5) + static_cast<char>(h >> 8) + static_cast<char>(h) +
                      static_cast<char>(w >> 8) + static_cast<char>(w) + std::string(10, '\x01');
    // Dropping the first FF of sof and putting two in front leaves one extra fill byte before the
    // marker, which JPEG allows and a reader must skip.
    return std::string("\xFF\xD8", 2) + app0 + std::string("\xFF\xFF", 2) + sof.substr(1);
}

// A GIF of `frames` frames of w x h at (left, 0), on a canvas of cw x ch.
std::string gif(std::uint32_t cw, std::uint32_t ch, int frames, std::uint32_t left = 0, std::uint32_t w = 1,
                std::uint32_t h = 1, const std::string& between = "") {
    // The flag byte 0x80 announces a global colour table of two entries, which are the six zero
    // bytes at the end.
    std::string data = "GIF89a" + le16(cw) + le16(ch) + std::string("\x80\0\0", 3) + std::string(6, '\0');
    data += std::string("\x21\xF9\x04\0\0\0\0\0", 8);  // a graphic control extension
    for (int i = 0; i < frames; ++i) {
        if (i > 0) data += between;
        data += '\x2C';
        // After the position and size come no flags, a code size of 2, one data block of two bytes
        // and the zero that ends the blocks.
        data += le16(left) + le16(0) + le16(w) + le16(h) + std::string("\0\x02\x02\x4C\x01\0", 6);
    }
    return data + "\x3B";
}

std::string bmp(std::uint32_t w, std::uint32_t h) {
    // The 14 bytes of the file header come first, then an info header of 40 bytes: 4 + 4 + 4 + 28.
    return "BM" + std::string(12, '\0') + le32(40) + le32(w) + le32(h) + std::string(28, '\0');
}

struct ShapeCase {
    const char* name;
    std::string bytes;
    PictureFormat format;
    long width, height, frames;
};

TEST(PictureShape, ReadsTheSizeFromTheHeader) {
    // A GIF frame that reaches past its canvas widens the shape: 60000 + 5000 = 65000 wide and 30
    // high on a canvas of 10 x 10. A BMP height of -200 marks rows stored top down and counts as
    // 200. A ZIP is recognised but has no size of its own, hence the zeros.
    const ShapeCase cases[] = {
        {"png", png(16000, 16000), PictureFormat::Png, 16000, 16000, 1},
        {"jpeg", jpeg(640, 480), PictureFormat::Jpeg, 640, 480, 1},
        {"gif", gif(10, 20, 3), PictureFormat::Gif, 10, 20, 3},
        {"gif with stray bytes between frames", gif(10, 20, 3, 0, 1, 1, std::string("\0\x07", 2)),
         PictureFormat::Gif, 10, 20, 3},
        {"gif frame past its screen", gif(10, 10, 1, 60000, 5000, 30), PictureFormat::Gif, 65000, 30, 1},
        {"bmp upside down", bmp(300, static_cast<std::uint32_t>(-200)), PictureFormat::Bmp, 300, 200, 1},
        {"zip", std::string("PK\x03\x04", 4) + std::string(30, '\0'), PictureFormat::Zip, 0, 0, 0},
    };
    for (const ShapeCase& c : cases) {
        const auto shape = read_shape(c.bytes);
        // ASSERT leaves the test here, since the lines below dereference the shape.
        ASSERT_TRUE(shape) << c.name;
        EXPECT_EQ(shape->format, c.format) << c.name;
        EXPECT_EQ(shape->width, c.width) << c.name;
        EXPECT_EQ(shape->height, c.height) << c.name;
        EXPECT_EQ(shape->frames, c.frames) << c.name;
    }
}

TEST(PictureShape, KnowsNoShapeOfOtherBytes) {
    // The cut PNG ends in the middle of its width, which takes bytes 16 to 19. The GIF without
    // frames has a full header and still gives no shape.
    for (const std::string& bytes : {std::string("<svg width='99999' height='99999'/>"), png(1, 1).substr(0, 18),
                                     std::string("\x89PNG\r\n\x1a\n", 8), std::string("\xFF\xD8\xFF", 3),
                                     std::string("GIF89a"), gif(1, 1, 0), std::string("BM"), std::string()}) {
        EXPECT_FALSE(read_shape(bytes)) << bytes.size();
    }
}

TEST(PixelBudget, HoldsEverySideAndAllFramesTogether) {
    // The largest height that fits the pixel total at full width is accepted; one row more is not.
    EXPECT_FALSE(PixelBudget().take({PictureFormat::Png, kMaxSide, kMaxPixels / kMaxSide, 1}));
    EXPECT_TRUE(PixelBudget().take({PictureFormat::Png, kMaxSide, kMaxPixels / kMaxSide + 1, 1}));
    EXPECT_TRUE(PixelBudget().take({PictureFormat::Png, kMaxSide + 1, 1, 1}));
    EXPECT_TRUE(PixelBudget().take({PictureFormat::Png, 1, kMaxSide + 1, 1}));
    EXPECT_TRUE(PixelBudget().take({PictureFormat::Png, 0, 10, 1}));
    // One shape counts with all its frames: 5 x 1024 x 1024 is 5242880 pixels, while the four such
    // frames taken below still fit.
    EXPECT_TRUE(PixelBudget().take({PictureFormat::Gif, 1024, 1024, 5}));
    EXPECT_TRUE(PixelBudget().take({PictureFormat::Gif, 1, 1, static_cast<long>(kMaxFrames) + 1}));
    PixelBudget archive;
    for (int frame = 0; frame < 4; ++frame) EXPECT_FALSE(archive.take({PictureFormat::Png, 1024, 1024, 1}));
    EXPECT_TRUE(archive.take({PictureFormat::Png, 1, 1, 1}));
}

}  // namespace
}  // namespace quorv::core::picture
