/*
 * Feeds hand-made JPEG and PNG byte strings to jpeg_scans and png_chunks and checks the counts,
 * with data placed so that a plain search for marker or chunk names would miscount.
 */
#include "core/picture/picture_segments.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quorv::core::picture {
namespace {

using namespace std::string_literals;

TEST(PictureSegments, CountsAJpegsStartOfScanMarkersOnly) {
    const std::string header = "\xff\xd8\xff\xdb\x00\x03\x00"s;
    const std::string scan = "\xff\xda\x00\x02"s + "\x12\xff\x00\x34\xff\xd0\x56"s;  // stuffed byte, restart marker
    EXPECT_EQ(jpeg_scans(header + "\xff\xd9"), 0U);
    EXPECT_EQ(jpeg_scans(header + scan + "\xff\xd9"), 1U);
    std::string many = header;
    for (int i = 0; i < 1000; ++i) many += scan;
    EXPECT_EQ(jpeg_scans(many + "\xff\xd9"), 1000U);
}

// The length is written highest byte first and covers the data alone. Four fixed bytes fill the
// checksum's place, so counting cannot depend on a correct checksum.
std::string chunk(const std::string& type, const std::string& data) {
    const auto size = static_cast<unsigned>(data.size());
    std::string length{static_cast<char>(size >> 24), static_cast<char>(size >> 16), static_cast<char>(size >> 8),
                       static_cast<char>(size)};
    return length + type + data + "CRC!";
}

TEST(PictureSegments, CountsAPngsChunksByTheirLengths) {
    const std::string signature = "\x89PNG\r\n\x1a\n"s;
    const std::string head = signature + chunk("IHDR", std::string(13, '\0'));
    // The IEND within the data must be stepped over by length: IHDR, IDAT and IEND make 3.
    EXPECT_EQ(png_chunks(head + chunk("IDAT", "IEND inside data") + chunk("IEND", "")), 3U);
    std::string many = head;
    for (int i = 0; i < 500; ++i) many += chunk("zzZz", "");
    EXPECT_EQ(png_chunks(many + chunk("IEND", "") + "trailing bytes after the end"), 502U);
    // The chunk with the impossible length is still counted, then counting stops.
    EXPECT_EQ(png_chunks(head + "\x7f\xff\xff\xff" + "IDAT"), 2U);  // a length past the end
    EXPECT_EQ(png_chunks(signature), 0U);
}

}  // namespace
}  // namespace quorv::core::picture
