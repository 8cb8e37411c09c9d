/*
 * Counts scans by searching the whole buffer for the two marker bytes, without parsing segments.
 */
#include "core/picture/jpeg_scans.hpp"

namespace quorv::core::picture {

std::size_t jpeg_scans(std::string_view bytes) {
    std::size_t scans = 0;
    // The marker's two bytes differ, so matches cannot overlap and stepping by two misses none.
    for (std::size_t at = bytes.find("\xff\xda"); at != std::string_view::npos; at = bytes.find("\xff\xda", at + 2)) {
        ++scans;
    }
    return scans;
}

}  // namespace quorv::core::picture
