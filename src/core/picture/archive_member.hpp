#pragma once
// One member of a ZIP archive, unpacked with what comes out counted: never more than a limit
// is made, whatever its headers claim of its size. Stored, DEFLATE, bzip2 and LZMA members.
// Plain C++: callers release the GIL.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quorv::core::picture {

// What the central directory says of a member.
struct MemberEntry {
    std::uint64_t header_offset = 0;    // of its local header
    std::uint64_t compressed_size = 0;
    int method = 0;                     // 0 stored, 8 DEFLATE, 12 bzip2, 14 LZMA
    std::uint32_t crc = 0;
    bool encrypted = false;
};

enum class Unpacked {
    Whole,        // all of it, its checksum right
    TooLarge,     // more than the limit came out: unpacking stopped there
    Damaged,      // no local header, a broken stream, data cut short or a wrong checksum
    Unsupported,  // encrypted, or a method not among the four
};

struct MemberContent {
    Unpacked outcome = Unpacked::Damaged;
    std::string data;  // when Whole
};

// Reads up to `size` bytes at `offset` of the archive into `into`; the count read, fewer at its end.
using ArchiveReader = std::function<std::size_t(std::uint64_t offset, char* into, std::size_t size)>;

// The member `entry` of the archive that `read` reads, unpacked to at most `max_bytes`.
MemberContent unpack_member(const ArchiveReader& read, const MemberEntry& entry, std::size_t max_bytes);

// The reader of an archive held in memory.
ArchiveReader reader_of(std::string_view archive);

// The reader of the archive file at `path`; it reads nothing when the file cannot be opened.
ArchiveReader reader_of_file(const std::string& path);

}  // namespace quorv::core::picture
