/*
 * Builds ZIP archives of a single member in memory and checks what unpack_member makes of them. A
 * packer per compression method turns repeated pieces into a stream, packed picks the packer, and
 * one_member puts a local header before the stream and returns the archive with a matching entry.
 * The tests then spoil one part of that pair, or set a low limit, and compare the outcome. The
 * header's sizes are false in each archive, so a result that relied on them would show up as a
 * wrong outcome.
 */
#include "core/picture/archive_member.hpp"

#include <bzlib.h>
#include <gtest/gtest.h>
#include <lzma.h>
#include <sys/resource.h>
#include <zlib.h>

#include <functional>
#include <string>

namespace quorv::core::picture {
namespace {

constexpr std::size_t kMegabyte = 1024 * 1024;

// `pieces` times `piece` handed to `feed(data, last)`, so a large input is never held whole.
void each_piece(const std::string& piece, std::size_t pieces,
                const std::function<void(const std::string&, bool)>& feed) {
    // The last flag is true for the final piece alone, and the packers end their streams on it.
    // With zero pieces feed is not called at all, so a stream would be left without its end.
    for (std::size_t i = 0; i < pieces; ++i) feed(piece, i + 1 == pieces);
}

std::string deflated(const std::string& piece, std::size_t pieces) {
    z_stream stream{};
    // Negative window bits make zlib write a bare deflate stream without its own header and
    // trailer, which is how ZIP holds method 8.
    deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    std::string out;
    char buffer[65536];
    each_piece(piece, pieces, [&](const std::string& data, bool last) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        stream.avail_in = static_cast<uInt>(data.size());
        // A completely filled buffer may mean that output is still pending, so the loop goes on
        // until deflate leaves some room. By then the piece is used up, and on the last piece the
        // stream is finished.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(buffer, sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0);
    });
    deflateEnd(&stream);
    return out;
}

std::string bzipped(const std::string& piece, std::size_t pieces) {
    bz_stream stream{};
    BZ2_bzCompressInit(&stream, 9, 0, 0);
    std::string out;
    char buffer[65536];
    each_piece(piece, pieces, [&](const std::string& data, bool last) {
        stream.next_in = const_cast<char*>(data.data());
        stream.avail_in = static_cast<unsigned>(data.size());
        int status;
        // The two phases end differently: a middle piece is done once its input is consumed, while
        // the last one must go on until the library reports the stream's end, since output can
        // remain after the input is gone.
        do {
            stream.next_out = buffer;
            stream.avail_out = sizeof buffer;
            status = BZ2_bzCompress(&stream, last ? BZ_FINISH : BZ_RUN);
            out.append(buffer, sizeof buffer - stream.avail_out);
        } while (last ? status != BZ_STREAM_END : stream.avail_in > 0);
    });
    BZ2_bzCompressEnd(&stream);
    return out;
}

// As a ZIP LZMA member holds it: version, the properties' size and the properties, then the stream.
std::string lzma_packed(const std::string& piece, std::size_t pieces) {
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 0);
    // The filter points at options rather than holding them, and LZMA_VLI_UNKNOWN ends the chain;
    // without that entry the library would read past the array.
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    std::uint32_t properties_size = 0;
    lzma_properties_size(&properties_size, &filters[0]);
    std::string properties(properties_size, '\0');
    lzma_properties_encode(&filters[0], reinterpret_cast<std::uint8_t*>(properties.data()));
    // The size takes two bytes, low byte first: the 5 bytes of LZMA1 properties give 05 00. The
    // explicit length 2 belongs to the version bytes alone.
    std::string out = std::string("\x09\x14", 2) + static_cast<char>(properties_size) + '\0' + properties;
    lzma_stream stream = LZMA_STREAM_INIT;
    // A raw encoder writes no container header, so the properties placed in front are what a
    // decoder has to go by.
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK) return {};
    std::uint8_t buffer[65536];
    each_piece(piece, pieces, [&](const std::string& data, bool last) {
        stream.next_in = reinterpret_cast<const std::uint8_t*>(data.data());
        stream.avail_in = data.size();
        lzma_ret status;
        do {
            stream.next_out = buffer;
            stream.avail_out = sizeof buffer;
            status = lzma_code(&stream, last ? LZMA_FINISH : LZMA_RUN);
            out.append(reinterpret_cast<char*>(buffer), sizeof buffer - stream.avail_out);
        } while (last ? status != LZMA_STREAM_END : stream.avail_in > 0);
    });
    lzma_end(&stream);
    return out;
}

// Lowest byte first, as ZIP stores its numbers: le(0x04034b50, 4) gives 50 4B 03 04, which begins
// with the letters PK.
std::string le(std::uint32_t value, int length) {
    std::string out;
    for (int i = 0; i < length; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

struct Packed {
    int method;
    std::string data;
};

Packed packed(int method, const std::string& piece, std::size_t pieces) {
    switch (method) {
        case 8: return {method, deflated(piece, pieces)};
        case 12: return {method, bzipped(piece, pieces)};
        case 14: return {method, lzma_packed(piece, pieces)};
        // Any other method is stored and comes back as method 0, whatever was asked for. A test
        // that needs an unsupported number therefore has to build its Packed by hand.
        default: {
            std::string whole;
            for (std::size_t i = 0; i < pieces; ++i) whole += piece;
            return {0, whole};
        }
    }
}

// An archive of one member after a little leading data; its entry as the central directory tells.
struct OneMember {
    std::string archive;
    MemberEntry entry;
};

OneMember one_member(const Packed& member, std::uint32_t crc, const std::string& name = "frame_0000.png") {
    // The extra field separates the name from the data, so the data's start must be worked out
    // from both lengths in the header: 30 fixed bytes + 14 for the default name + 2 = 46 past the
    // header.
    const std::string extra = "xx";
    // These 13 bytes make the header offset differ from zero, so an offset that is ignored cannot
    // go unnoticed.
    const std::string lead = "leading bytes";
    std::string header = le(0x04034b50, 4) + le(20, 2) + le(0, 2) + le(static_cast<std::uint32_t>(member.method), 2) +
                         le(0, 4) + le(crc, 4) + le(1000, 4) + le(1000, 4) +  // the sizes it claims: a lie
                         le(static_cast<std::uint32_t>(name.size()), 2) + le(static_cast<std::uint32_t>(extra.size()), 2) +
                         name + extra;
    MemberEntry entry;
    entry.header_offset = lead.size();
    // The true packed size stands here only; the local header says 1000 instead.
    entry.compressed_size = member.data.size();
    entry.method = member.method;
    entry.crc = crc;
    return {lead + header + member.data, entry};
}

std::uint32_t crc_of(const std::string& data) {
    return static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
}

// The peak resident size of the whole process, which Linux gives in KiB. It never falls, so the
// difference of two readings is how far the peak rose in between.
long peak_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The ZIP numbers for stored, deflate, bzip2 and LZMA.
const int kMethods[] = {0, 8, 12, 14};

TEST(ArchiveMember, UnpacksEachMethodWholeWithItsChecksum) {
    const std::string content = std::string("a frame of an avatar, ") + std::string(3000, 'x') + "end";
    for (int method : kMethods) {
        SCOPED_TRACE(method);
        const OneMember zip = one_member(packed(method, content, 1), crc_of(content));
        // The limit is inclusive: exactly content.size() bytes still come out whole, and a limit
        // one byte lower turns the same member into TooLarge.
        const MemberContent unpacked = unpack_member(reader_of(zip.archive), zip.entry, content.size());
        EXPECT_EQ(unpacked.outcome, Unpacked::Whole);
        EXPECT_EQ(unpacked.data, content);
        EXPECT_EQ(unpack_member(reader_of(zip.archive), zip.entry, content.size() - 1).outcome, Unpacked::TooLarge);
    }
}

// 128 MB of zeros in each method, its headers claiming 1000 bytes: unpacking stops at the limit,
// and what it made is never much more than the limit.
TEST(ArchiveMember, StopsABombAtTheLimitWhateverItsHeadersClaim) {
    const std::string zeros(kMegabyte, '\0');
    // Method 0 is left out because a stored member would itself take up 128 MB.
    for (int method : {8, 12, 14}) {
        SCOPED_TRACE(method);
        const OneMember zip = one_member(packed(method, zeros, 128), 0);
        // Read after the archive is built, so the memory used for packing is already in the
        // baseline. The rise allowed is 32 MB, a quarter of what the whole content would take.
        const long before = peak_kib();
        EXPECT_EQ(unpack_member(reader_of(zip.archive), zip.entry, kMegabyte).outcome, Unpacked::TooLarge);
        EXPECT_LT(peak_kib() - before, 32 * 1024);
    }
}

TEST(ArchiveMember, RefusesDamageAndWhatItCannotRead) {
    const std::string content(5000, 'p');
    for (int method : kMethods) {
        SCOPED_TRACE(method);
        const OneMember good = one_member(packed(method, content, 1), crc_of(content));
        // The limit of 1 MB is far above the 5000 bytes of content, so size cannot be the reason
        // for a refusal here.
        const auto unpacked = [](const OneMember& zip) {
            return unpack_member(reader_of(zip.archive), zip.entry, 1 << 20).outcome;
        };
        OneMember wrong_checksum = good;
        // Flipping one bit is certain to give a different checksum, while the data stays intact.
        wrong_checksum.entry.crc ^= 1;
        EXPECT_EQ(unpacked(wrong_checksum), Unpacked::Damaged);
        OneMember cut = good;
        // The entry keeps its compressed size, so it now promises ten bytes more than the archive
        // holds.
        cut.archive.resize(cut.archive.size() - 10);
        EXPECT_EQ(unpacked(cut), Unpacked::Damaged);
        OneMember no_header = good;
        // One byte further on, the header would have to begin at the K of its signature.
        no_header.entry.header_offset += 1;
        EXPECT_EQ(unpacked(no_header), Unpacked::Damaged);
        OneMember encrypted = good;
        encrypted.entry.encrypted = true;
        EXPECT_EQ(unpacked(encrypted), Unpacked::Unsupported);
    }
    // Not a valid stream in any of the three methods. For deflate, the low three bits of the first
    // byte, 111, mean a final block of type 3, which is reserved.
    const std::string noise(4000, '\xff');
    for (int method : {8, 12, 14}) {
        SCOPED_TRACE(method);
        EXPECT_EQ(unpack_member(reader_of(one_member({method, noise}, 0).archive), one_member({method, noise}, 0).entry,
                                1 << 20).outcome,
                  Unpacked::Damaged);
    }
    // Built directly, because packed would turn method 9 into a stored member.
    OneMember deflate64 = one_member({9, "data"}, 0);
    EXPECT_EQ(unpack_member(reader_of(deflate64.archive), deflate64.entry, 1 << 20).outcome, Unpacked::Unsupported);
}

}  // namespace
}  // namespace quorv::core::picture
