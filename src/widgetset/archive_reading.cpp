#include "widgetset/archive_reading.hpp"

#include "core/picture/picture_limits.hpp"
#include "toolkit/module_imports.hpp"
#include "toolkit/released_gil.hpp"

namespace quorv::widgetset {

namespace {
PYBIND11_CONSTINIT toolkit::HeldModule zipfile_module("zipfile");
}  // namespace

bool lists_too_many(const py::object& file, std::size_t max_entries) {
    // The end record as zipfile itself finds and reads it, a ZIP64 one included.
    py::handle zipfile = zipfile_module.get();
    py::object record = zipfile.attr("_EndRecData")(file);
    if (record.is_none()) return false;
    const auto entries = record[zipfile.attr("_ECD_ENTRIES_TOTAL")].cast<std::uint64_t>();
    const auto bytes = record[zipfile.attr("_ECD_SIZE")].cast<std::uint64_t>();
    return entries > max_entries || bytes > max_entries * core::picture::kMaxListedEntryBytes;
}

core::picture::MemberContent unpack_listed_member(const core::picture::ArchiveReader& read, const py::handle& info,
                                                  std::size_t max_bytes) {
    core::picture::MemberEntry entry;
    entry.header_offset = info.attr("header_offset").cast<std::uint64_t>();
    entry.compressed_size = info.attr("compress_size").cast<std::uint64_t>();
    entry.method = info.attr("compress_type").cast<int>();
    entry.crc = info.attr("CRC").cast<std::uint32_t>();
    entry.encrypted = (info.attr("flag_bits").cast<unsigned>() & 1U) != 0;
    toolkit::ReleasedGil unlocked;
    return core::picture::unpack_member(read, entry, max_bytes);
}

}  // namespace quorv::widgetset
