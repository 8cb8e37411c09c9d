/*
 * Copies the fields of a zipfile entry into a plain MemberEntry while the GIL is still held, then
 * gives the GIL up for the unpacking, which works from those copied values.
 */
#include "widgetset/archive_reading.hpp"

#include "toolkit/released_gil.hpp"

namespace quorv::widgetset {

core::picture::MemberContent unpack_listed_member(const core::picture::ArchiveReader& read, const py::handle& info,
                                                  std::size_t max_bytes) {
    core::picture::MemberEntry entry;
    entry.header_offset = info.attr("header_offset").cast<std::uint64_t>();
    entry.compressed_size = info.attr("compress_size").cast<std::uint64_t>();
    entry.method = info.attr("compress_type").cast<int>();
    entry.crc = info.attr("CRC").cast<std::uint32_t>();
    // Bit 0 of the ZIP flags marks encryption: 0x801 gives true, 0x800 false.
    entry.encrypted = (info.attr("flag_bits").cast<unsigned>() & 1U) != 0;
    toolkit::ReleasedGil unlocked;
    return core::picture::unpack_member(read, entry, max_bytes);
}

}  // namespace quorv::widgetset
