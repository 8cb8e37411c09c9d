#pragma once
// A progressive JPEG's decoder passes over every pixel once for each of its scans, and each
// scan takes a dozen bytes: a few megabytes of scans keep a decoder busy for many seconds.
#include <cstddef>
#include <string_view>

namespace quorv::core::picture {

// The scans (start-of-scan markers) that the JPEG `bytes` holds, its MPO frames' included. A
// 0xFF within scan data is always followed by 0 or a restart marker, so none is miscounted
// there; a thumbnail's own scans are counted too.
std::size_t jpeg_scans(std::string_view bytes);

}  // namespace quorv::core::picture
