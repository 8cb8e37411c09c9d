#pragma once
// The members of a ZIP archive as zipfile lists them, unpacked by core/picture with what comes
// out counted, whatever the headers claim of their sizes.
#include <pybind11/pybind11.h>

#include "core/picture/archive_member.hpp"

namespace quorv::widgetset {

namespace py = pybind11;

// `info` (a zipfile.ZipInfo) of the archive that `read` reads, unpacked to at most `max_bytes`,
// with the GIL released while it unpacks.
core::picture::MemberContent unpack_listed_member(const core::picture::ArchiveReader& read, const py::handle& info,
                                                  std::size_t max_bytes);

}  // namespace quorv::widgetset
