/*
 * Checks that jpeg_scans counts the start-of-scan markers in a byte string and passes over other
 * markers and scan data.
 */
#include "core/picture/jpeg_scans.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quorv::core::picture {
namespace {

TEST(JpegScans, CountsStartOfScanMarkersOnly) {
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes; without it the string would end at the first one.
    const std::string header = "\xff\xd8\xff\xdb\x00\x03\x00"s;
    const std::string scan = "\xff\xda\x00\x02"s + "\x12\xff\x00\x34\xff\xd0\x56"s;  // stuffed byte, restart marker
    EXPECT_EQ(jpeg_scans(header + "\xff\xd9"), 0U);
    EXPECT_EQ(jpeg_scans(header + scan + "\xff\xd9"), 1U);
    std::string many = header;
    for (int i = 0; i < 1000; ++i) many += scan;
    EXPECT_EQ(jpeg_scans(many + "\xff\xd9"), 1000U);
    EXPECT_EQ(jpeg_scans("\xff\xda\xff\xda"), 2U);
}

}  // namespace
}  // namespace quorv::core::picture
