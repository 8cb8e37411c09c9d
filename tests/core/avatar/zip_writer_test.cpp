/*
 * Checks ZipWriter by parsing its archives byte by byte and comparing the members with what was
 * added. read_archive walks the zip structures with read_le and unpacks each member through
 * inflate_raw, checking signatures, sizes and checksums on the way. The tests then look at order,
 * compression, the empty archive and reuse after finish. The last test covers the naming of frame
 * members.
 */
#include "core/avatar/zip_writer.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quorv::core::avatar {
namespace {

// Starts at the highest byte, since zip numbers are little-endian: the bytes 50 4b 05 06 give
// 0x06054b50. The cast to unsigned char stops bytes above 0x7f from being sign-extended, and at()
// throws if a broken offset leaves the archive. Width may be 4 at most.
std::uint32_t read_le(const std::string& bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

std::string inflate_raw(const std::string& compressed, std::size_t size) {
    std::string out(size, '\0');
    z_stream zs{};
    // Negative window bits select raw DEFLATE without a zlib header or trailer, which is how zip
    // members are stored.
    EXPECT_EQ(inflateInit2(&zs, -MAX_WBITS), Z_OK);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    zs.avail_in = static_cast<uInt>(compressed.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    // The output buffer has exactly the declared size, so a single Z_FINISH call reaches the
    // stream end only if the data fits it.
    EXPECT_EQ(inflate(&zs, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(zs.total_out, size);
    inflateEnd(&zs);
    return out;
}

struct Member {
    std::string name;
    std::string data;
};

// Reads the archive back the way a reader does: end record, central directory, local headers.
std::vector<Member> read_archive(const std::string& zip) {
    // The end record is 22 bytes long when it has no comment, so it is found by counting back from
    // the end. A shorter string would make this subtraction wrap.
    const std::size_t end = zip.size() - 22;
    EXPECT_EQ(read_le(zip, end, 4), 0x06054b50u);
    EXPECT_EQ(read_le(zip, end + 20, 2), 0u);  // no comment: the end record closes the archive
    const std::uint32_t count = read_le(zip, end + 10, 2);
    EXPECT_EQ(read_le(zip, end + 8, 2), count);
    std::size_t at = read_le(zip, end + 16, 4);
    // The directory's offset plus its size must meet the end record, with no gap or overlap.
    EXPECT_EQ(at + read_le(zip, end + 12, 4), end);
    std::vector<Member> members;
    for (std::uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(read_le(zip, at, 4), 0x02014b50u);
        EXPECT_EQ(read_le(zip, at + 10, 2), 8u);  // DEFLATE
        const std::uint32_t crc = read_le(zip, at + 16, 4);
        const std::uint32_t compressed = read_le(zip, at + 20, 4);
        const std::uint32_t size = read_le(zip, at + 24, 4);
        const std::uint32_t name_len = read_le(zip, at + 28, 2);
        const std::uint32_t extra_len = read_le(zip, at + 30, 2);
        const std::uint32_t comment_len = read_le(zip, at + 32, 2);
        const std::size_t local = read_le(zip, at + 42, 4);
        const std::string name = zip.substr(at + 46, name_len);
        EXPECT_EQ(read_le(zip, local, 4), 0x04034b50u);
        EXPECT_EQ(read_le(zip, local + 14, 4), crc);
        EXPECT_EQ(zip.substr(local + 30, read_le(zip, local + 26, 2)), name);
        // The local header has its own extra field, whose length may differ from the directory's,
        // so the data position is worked out from the local one.
        const std::size_t data_at = local + 30 + name_len + read_le(zip, local + 28, 2);
        std::string data = inflate_raw(zip.substr(data_at, compressed), size);
        EXPECT_EQ(crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())), crc);
        members.push_back({name, std::move(data)});
        // A directory entry is 46 fixed bytes followed by name, extra field and comment. Leaving
        // one out would put the next signature check at the wrong place.
        at += 46 + name_len + extra_len + comment_len;
    }
    return members;
}

TEST(ZipWriter, MembersComeBackInOrderWithTheirBytes) {
    ZipWriter writer;
    std::string binary;
    // 70000 bytes exceed what a 16-bit length can hold, and the values run over 0 to 250, so NUL
    // and high bytes are covered too.
    for (int i = 0; i < 70000; ++i) binary.push_back(static_cast<char>((i * 7919) % 251));
    writer.add("frame_0000.png", "\x89PNG\r\n\x1a\n small");
    writer.add("frame_0001.png", binary);
    writer.add("frame_0002.png", "");
    writer.add("frame_0003.png", std::string(100000, 'a'));
    const std::vector<Member> members = read_archive(writer.finish());
    ASSERT_EQ(members.size(), 4u);
    EXPECT_EQ(members[0].name, "frame_0000.png");
    EXPECT_EQ(members[0].data, "\x89PNG\r\n\x1a\n small");
    EXPECT_EQ(members[1].data, binary);
    EXPECT_EQ(members[2].data, "");
    EXPECT_EQ(members[3].data, std::string(100000, 'a'));
}

TEST(ZipWriter, RepetitiveDataIsCompressed) {
    ZipWriter writer;
    writer.add("a", std::string(100000, 'a'));
    EXPECT_LT(writer.finish().size(), 2000u);
}

TEST(ZipWriter, EmptyArchiveIsAnEndRecordAlone) {
    ZipWriter writer;
    const std::string zip = writer.finish();
    EXPECT_EQ(zip.size(), 22u);
    // With no members the directory starts at 0 and is 0 bytes long, which matches an end record
    // at 22 - 22 = 0.
    EXPECT_TRUE(read_archive(zip).empty());
}

TEST(ZipWriter, FinishLeavesTheWriterEmpty) {
    ZipWriter writer;
    writer.add("one", "1");
    (void)writer.finish();
    writer.add("two", "2");
    const std::vector<Member> members = read_archive(writer.finish());
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].name, "two");
}

TEST(FrameMemberName, IsFourDigitZeroPadded) {
    EXPECT_EQ(frame_member_name(0), "frame_0000.png");
    EXPECT_EQ(frame_member_name(19), "frame_0019.png");
    EXPECT_EQ(frame_member_name(1234), "frame_1234.png");
}

}  // namespace
}  // namespace quorv::core::avatar
