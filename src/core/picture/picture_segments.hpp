#pragma once
// The segments a picture's decoder walks one at a time, a few bytes each: a progressive JPEG's
// scans (each one more pass over every pixel) and a PNG's chunks (each read by Pillow's own
// code, with the GIL held). A few megabytes of them keep a decoder busy for seconds.
#include <cstddef>
#include <string_view>

namespace quorv::core::picture {

// The scans (start-of-scan markers) that the JPEG `bytes` holds, its MPO frames' included. A
// 0xFF within scan data is always followed by 0 or a restart marker, so none is miscounted
// there; a thumbnail's own scans are counted too.
std::size_t jpeg_scans(std::string_view bytes);

// The chunks of the PNG `bytes`, up to its IEND or its end, by their length fields.
std::size_t png_chunks(std::string_view bytes);

}  // namespace quorv::core::picture
