#pragma once
// The members of a ZIP archive as zipfile lists them, unpacked by core/picture with what comes
// out counted, whatever the headers claim of their sizes.
#include <pybind11/pybind11.h>

#include "core/picture/archive_member.hpp"

namespace quorv::widgetset {

namespace py = pybind11;

// True when the end record of the archive that `file` (a binary file object) holds says its
// directory lists more than `max_entries` entries or takes more bytes than that many entries
// may: zipfile reads a directory whole and makes an object of each entry, so it is never handed
// one that large. False too when `file` holds no end record (zipfile then refuses it).
bool lists_too_many(const py::object& file, std::size_t max_entries);

// `info` (a zipfile.ZipInfo) of the archive that `read` reads, unpacked to at most `max_bytes`,
// with the GIL released while it unpacks.
core::picture::MemberContent unpack_listed_member(const core::picture::ArchiveReader& read, const py::handle& info,
                                                  std::size_t max_bytes);

}  // namespace quorv::widgetset
