/*
 * Counts the scans of a JPEG and the chunks of a PNG straight from the raw bytes, without decoding
 * them.
 */
#include "core/picture/picture_segments.hpp"

#include <cstdint>

namespace quorv::core::picture {

namespace {
constexpr std::size_t kPngSignature = 8;
constexpr std::size_t kChunkFrame = 12;  // length, type and checksum around a chunk's data

std::uint32_t big_endian(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}
}  // namespace

std::size_t jpeg_scans(std::string_view bytes) {
    std::size_t scans = 0;
    for (std::size_t at = bytes.find("\xff\xda"); at != std::string_view::npos; at = bytes.find("\xff\xda", at + 2)) {
        ++scans;
    }
    return scans;
}

std::size_t png_chunks(std::string_view bytes) {
    std::size_t chunks = 0;
    for (std::size_t at = kPngSignature; at + 8 <= bytes.size();) {
        ++chunks;
        if (bytes.substr(at + 4, 4) == "IEND") break;
        // A length field of 13 moves from 8 to 8 + 12 + 13 = 33. A zero length still moves 12
        // bytes on; a length past the end stops the walk with that chunk counted.
        at += kChunkFrame + big_endian(bytes, at);
    }
    return chunks;
}

}  // namespace quorv::core::picture
