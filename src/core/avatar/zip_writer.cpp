/*
 * Builds a ZIP archive in a single growing string. add() compresses a member, appends its local
 * header and data, and keeps an Entry with the CRC, sizes and offset. finish() walks those entries
 * to write the central directory and the end record, then hands the string over. Sizes and offsets
 * go through checked32, so an oversized archive throws instead of storing a truncated number.
 */
#include "core/avatar/zip_writer.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>
#include <stdexcept>
#include <utility>

namespace quorv::core::avatar {

namespace {

constexpr std::uint16_t kVersion = 20;               // 2.0: DEFLATE
// The high byte names the host system, 3 for Unix, which tells readers to take the file mode from
// the external attributes.
constexpr std::uint16_t kMadeByUnix = (3 << 8) | kVersion;
constexpr std::uint16_t kMethodDeflate = 8;
constexpr std::uint32_t kRegularFileMode = 0100644;

// ZIP numbers are little-endian, so the low byte goes first whatever the host's byte order: 0x1234
// becomes 34 12.
void put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

std::uint32_t checked32(std::size_t value) {
    if (value > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("zip archive too large");
    return static_cast<std::uint32_t>(value);
}

// ZIP members hold bare DEFLATE data, so the negative window size makes zlib leave out its own
// header and checksum. The buffer gets deflateBound's worst-case size, which lets one deflate call
// with Z_FINISH consume the whole input.
std::string raw_deflate(std::string_view data) {
    z_stream zs{};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("zlib deflateInit2 failed");
    }
    const uLong input_size = checked32(data.size());
    std::string out(deflateBound(&zs, input_size), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(input_size);
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    // Tested after deflateEnd, so the throw does not leave the stream's memory allocated.
    if (status != Z_STREAM_END) throw std::runtime_error("zlib deflate did not finish");
    return out;
}

// The local time now, as the MS-DOS time and date of ZIP headers.
std::pair<std::uint16_t, std::uint16_t> dos_time_now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The DOS date counts years from 1980 in seven bits; a clock set earlier would give a negative
    // year without the clamp.
    const int year = std::max(local.tm_year + 1900, 1980);
    // Seconds are halved to fit five bits, so 13:45:30 packs as 13, 45 and 15, giving 28079.
    const auto time = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    const auto date = static_cast<std::uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    return {time, date};
}

}  // namespace

// The fields that the local header and the directory entry of a member share, in their order.
void ZipWriter::put_member_fields(const Entry& entry, std::uint16_t time, std::uint16_t date) {
    put16(out_, 0);  // flags
    put16(out_, kMethodDeflate);
    put16(out_, time);
    put16(out_, date);
    put32(out_, entry.crc);
    put32(out_, entry.compressed_size);
    put32(out_, entry.size);
    put16(out_, static_cast<std::uint16_t>(entry.name.size()));
    put16(out_, 0);  // extra field
}

void ZipWriter::add(std::string_view name, std::string_view data) {
    if (name.size() > std::numeric_limits<std::uint16_t>::max()) throw std::length_error("zip member name too long");
    const std::string compressed = raw_deflate(data);
    const auto crc = static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(checked32(data.size()))));
    // The offset is taken before anything of this member is appended, so it points at the local
    // header's signature, where the directory entry must lead.
    Entry entry{std::string(name), crc, checked32(compressed.size()), checked32(data.size()), checked32(out_.size())};
    const auto [time, date] = dos_time_now();
    put32(out_, 0x04034b50);
    put16(out_, kVersion);
    put_member_fields(entry, time, date);
    out_.append(name);
    out_.append(compressed);
    // Called for its throw: the archive must still fit 32 bits once this member is in.
    checked32(out_.size());
    entries_.push_back(std::move(entry));
}

std::string ZipWriter::finish() {
    // The end record stores the count in 16 bits. Checking before the first write leaves the
    // writer unchanged on this error.
    if (entries_.size() > std::numeric_limits<std::uint16_t>::max()) throw std::length_error("too many zip members");
    const auto [time, date] = dos_time_now();
    const std::uint32_t directory_offset = checked32(out_.size());
    for (const Entry& entry : entries_) {
        put32(out_, 0x02014b50);
        put16(out_, kMadeByUnix);
        put16(out_, kVersion);
        put_member_fields(entry, time, date);
        put16(out_, 0);  // comment
        put16(out_, 0);  // disk number
        put16(out_, 0);  // internal attributes
        // The upper half of the external attributes holds the Unix mode, here a regular file with
        // permissions 644.
        put32(out_, kRegularFileMode << 16);
        put32(out_, entry.offset);
        out_.append(entry.name);
    }
    // Measured before the end record is appended, since that record is not part of the directory.
    const std::uint32_t directory_size = checked32(out_.size() - directory_offset);
    const auto count = static_cast<std::uint16_t>(entries_.size());
    put32(out_, 0x06054b50);
    put16(out_, 0);  // this disk
    put16(out_, 0);  // disk of the directory
    put16(out_, count);
    put16(out_, count);
    put32(out_, directory_size);
    put32(out_, directory_offset);
    put16(out_, 0);  // comment
    entries_.clear();
    std::string archive;
    // Swapping with a fresh string leaves out_ empty for certain, so the next archive starts again
    // at offset 0.
    archive.swap(out_);
    return archive;
}

std::string frame_member_name(int index) {
    char name[32];
    // Four digits are a minimum: 7 gives frame_0007.png and 12345 gives frame_12345.png.
    std::snprintf(name, sizeof name, "frame_%04d.png", index);
    return name;
}

}  // namespace quorv::core::avatar
