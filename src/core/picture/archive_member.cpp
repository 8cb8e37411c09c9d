/*
 * Unpacks one ZIP member through a reader callback, so the archive may lie in memory or in a file.
 * unpack_member checks the method and the local header, then passes a CompressedInput and an
 * Output to the routine for the method. The three compressed methods share run_decoder, which
 * takes each library as a small lambda. The limit is checked after every piece made, and the
 * checksum is compared once the data is complete, so a decoder's Whole is provisional until then.
 */
#include "core/picture/archive_member.hpp"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace quorv::core::picture {

namespace {

constexpr std::size_t kPiece = 64 * 1024;  // compressed bytes read, and bytes made, at a time
constexpr std::size_t kLocalHeaderSize = 30;

// Reads a little-endian number of up to four bytes, highest byte first: 05 00 gives 5. The cast to
// unsigned char keeps bytes from 0x80 up from being sign-extended over the rest.
std::uint32_t le(const char* at, int length) {
    std::uint32_t value = 0;
    for (int i = length - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(at[i]);
    return value;
}

// The member's compressed bytes, a piece at a time, never past its compressed size.
class CompressedInput {
public:
    // The reader is held by reference and must outlive this object.
    CompressedInput(const ArchiveReader& read, std::uint64_t offset, std::uint64_t size)
        : read_(read), offset_(offset), left_(size) {}

    // The next `most` bytes at most; empty at the end.
    std::string_view next(std::size_t most = kPiece) {
        // A member of 150,000 bytes comes as 65,536, 65,536 and 18,928 bytes, then an empty piece.
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>({left_, most, buffer_.size()}));
        if (want == 0) return {};
        const std::size_t got = read_(offset_, buffer_.data(), want);
        if (got < want) cut_short_ = true;
        offset_ += got;
        // After a short read nothing counts as left, so the next call returns empty and the loops
        // end instead of asking again.
        left_ = got < want ? 0 : left_ - got;
        // The view points into the buffer, which the next call overwrites; a caller that needs the
        // bytes longer copies them first.
        return {buffer_.data(), got};
    }
    // True when the archive ended before the member's compressed size was read.
    [[nodiscard]] bool cut_short() const { return cut_short_; }

private:
    const ArchiveReader& read_;
    std::uint64_t offset_;
    std::uint64_t left_;
    bool cut_short_ = false;
    std::array<char, kPiece> buffer_{};
};

// What comes out, counted against the limit. The room for it is reserved, not touched.
class Output {
public:
    // Callers stop as soon as over() is true, so room() is called with at most max_bytes counted,
    // and one more piece still fits the reserved space without moving the data.
    explicit Output(std::size_t max_bytes) : max_(max_bytes) { data_.reserve(max_bytes + kPiece); }
    // Room for the next piece made; `made` takes its bytes.
    char* room() {
        // The string is stretched by a whole piece and size_ alone tells how much of it is real.
        // The pointer returned is good until the next call of room() or take().
        data_.resize(size_ + kPiece);
        return data_.data() + size_;
    }
    void made(std::size_t count) { size_ += count; }
    [[nodiscard]] bool over() const { return size_ > max_; }
    std::string take() {
        // Drops the unused tail of the last piece. The string is moved out, so this is the last
        // call on the object.
        data_.resize(size_);
        return std::move(data_);
    }

private:
    std::size_t max_;
    std::size_t size_ = 0;
    std::string data_;
};

// The common form of the libraries' status codes. Going also covers a call that could make no
// progress for lack of input, which is no error here.
enum class Step { Going, Ended, Broken };

// A piece holds at most kPiece bytes, which is exactly what room() offers.
Unpacked copy_stored(CompressedInput& input, Output& output) {
    for (std::string_view piece = input.next(); !piece.empty(); piece = input.next()) {
        std::copy(piece.begin(), piece.end(), output.room());
        output.made(piece.size());
        if (output.over()) return Unpacked::TooLarge;
    }
    return Unpacked::Whole;
}

// Feeds the input to `decode(in, in_size, out, out_size)`, which returns how far it read and
// made; the pieces it made are counted as they come. The end of the input ends the data.
template <typename Decode>
Unpacked run_decoder(CompressedInput& input, Output& output, Decode decode) {
    // Running out of input before the decoder reports its end still gives Whole; unpack_member's
    // cut-short and checksum tests then decide.
    for (std::string_view piece = input.next(); !piece.empty(); piece = input.next()) {
        while (true) {
            std::size_t read = 0;
            std::size_t made = 0;
            const Step step = decode(piece.data(), piece.size(), output.room(), kPiece, read, made);
            output.made(made);
            // The limit is tested before the step, so a stream that ends or breaks in the very
            // piece that passes the limit is reported as TooLarge.
            if (output.over()) return Unpacked::TooLarge;
            if (step == Step::Broken) return Unpacked::Damaged;
            if (step == Step::Ended) return Unpacked::Whole;
            piece.remove_prefix(read);
            // A full output piece means the decoder may hold more, so it is called again even with
            // no input left. Input that unpacks to 200,000 bytes takes three rounds of 65,536 and
            // one of 3,392; leaving as soon as the input was used up would lose the later ones.
            if (piece.empty() && made < kPiece) break;  // wants more input
        }
    }
    return Unpacked::Whole;
}

Unpacked inflate_member(CompressedInput& input, Output& output) {
    z_stream stream{};
    // Negative window bits select raw DEFLATE, as ZIP stores it, without the zlib header and
    // trailer.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return Unpacked::Damaged;
    // Frees the library's state on every way out. It is declared after the stream and so is
    // destroyed before it; the other two decoders do the same.
    const std::unique_ptr<z_stream, int (*)(z_streamp)> ending(&stream, inflateEnd);
    return run_decoder(input, output, [&](const char* in, std::size_t in_size, char* out, std::size_t out_size,
                                          std::size_t& read, std::size_t& made) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
        stream.avail_in = static_cast<uInt>(in_size);
        stream.next_out = reinterpret_cast<Bytef*>(out);
        stream.avail_out = static_cast<uInt>(out_size);
        const int status = inflate(&stream, Z_NO_FLUSH);
        // The library lowers avail_in and avail_out as it works, so the differences are what this
        // call used and made.
        read = in_size - stream.avail_in;
        made = out_size - stream.avail_out;
        if (status == Z_STREAM_END) return Step::Ended;
        return status == Z_OK || status == Z_BUF_ERROR ? Step::Going : Step::Broken;
    });
}

Unpacked bunzip_member(CompressedInput& input, Output& output) {
    bz_stream stream{};
    if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK) return Unpacked::Damaged;
    const std::unique_ptr<bz_stream, int (*)(bz_stream*)> ending(&stream, BZ2_bzDecompressEnd);
    return run_decoder(input, output, [&](const char* in, std::size_t in_size, char* out, std::size_t out_size,
                                          std::size_t& read, std::size_t& made) {
        stream.next_in = const_cast<char*>(in);
        stream.avail_in = static_cast<unsigned>(in_size);
        stream.next_out = out;
        stream.avail_out = static_cast<unsigned>(out_size);
        const int status = BZ2_bzDecompress(&stream);
        read = in_size - stream.avail_in;
        made = out_size - stream.avail_out;
        if (status == BZ_STREAM_END) return Step::Ended;
        return status == BZ_OK ? Step::Going : Step::Broken;
    });
}

// A ZIP LZMA member: a version (2 bytes), the size of the properties (2 bytes), the properties,
// then the raw LZMA stream.
Unpacked unlzma_member(CompressedInput& input, Output& output) {
    // Copied into a string because the next call of next() reuses the buffer that the view points
    // into.
    const std::string head(input.next(4));
    if (head.size() < 4) return Unpacked::Damaged;
    // A two-byte size is at most 65,535, one less than the buffer, so a single call can deliver
    // all the properties.
    const std::string properties(input.next(le(head.data() + 2, 2)));
    // The list ends with LZMA_VLI_UNKNOWN, as liblzma requires; the options of the first entry are
    // filled in by the decoding of the properties.
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filters[0], nullptr, reinterpret_cast<const std::uint8_t*>(properties.data()),
                               properties.size()) != LZMA_OK) {
        return Unpacked::Damaged;
    }
    lzma_stream stream = LZMA_STREAM_INIT;
    const lzma_ret opened = lzma_raw_decoder(&stream, filters);
    // With no allocator given, liblzma took the options from malloc. They are freed before the
    // result is tested, so a failed opening does not leak them.
    std::free(filters[0].options);
    if (opened != LZMA_OK) return Unpacked::Damaged;
    const std::unique_ptr<lzma_stream, void (*)(lzma_stream*)> ending(&stream, lzma_end);
    return run_decoder(input, output, [&](const char* in, std::size_t in_size, char* out, std::size_t out_size,
                                          std::size_t& read, std::size_t& made) {
        stream.next_in = reinterpret_cast<const std::uint8_t*>(in);
        stream.avail_in = in_size;
        stream.next_out = reinterpret_cast<std::uint8_t*>(out);
        stream.avail_out = out_size;
        const lzma_ret status = lzma_code(&stream, LZMA_RUN);
        read = in_size - stream.avail_in;
        made = out_size - stream.avail_out;
        if (status == LZMA_STREAM_END) return Step::Ended;
        return status == LZMA_OK || status == LZMA_BUF_ERROR ? Step::Going : Step::Broken;
    });
}

}  // namespace

MemberContent unpack_member(const ArchiveReader& read, const MemberEntry& entry, std::size_t max_bytes) {
    // Refused before anything is read; the switch below relies on the method being one of these
    // four.
    if (entry.encrypted || (entry.method != 0 && entry.method != 8 && entry.method != 12 && entry.method != 14)) {
        return {Unpacked::Unsupported, {}};
    }
    std::array<char, kLocalHeaderSize> header{};
    if (read(entry.header_offset, header.data(), header.size()) != header.size() ||
        le(header.data(), 4) != 0x04034b50) {
        return {Unpacked::Damaged, {}};
    }
    // The lengths of the name and of the extra field come from the local header, at 26 and 28, and
    // the data follows both: a header at 100 with a name of 8 and an extra field of 20 puts it at
    // 158.
    const std::uint64_t data_offset =
        entry.header_offset + kLocalHeaderSize + le(header.data() + 26, 2) + le(header.data() + 28, 2);
    CompressedInput input(read, data_offset, entry.compressed_size);
    Output output(max_bytes);
    Unpacked outcome = Unpacked::Damaged;
    switch (entry.method) {
        case 0: outcome = copy_stored(input, output); break;
        case 8: outcome = inflate_member(input, output); break;
        case 12: outcome = bunzip_member(input, output); break;
        case 14: outcome = unlzma_member(input, output); break;
    }
    if (outcome != Unpacked::Whole) return {outcome, {}};
    // A decoder may have taken the early end of the archive for the end of the data.
    if (input.cut_short()) return {Unpacked::Damaged, {}};
    std::string data = output.take();
    const auto crc = static_cast<std::uint32_t>(
        crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
    if (crc != entry.crc) return {Unpacked::Damaged, {}};
    return {Unpacked::Whole, std::move(data)};
}

ArchiveReader reader_of(std::string_view archive) {
    return [archive](std::uint64_t offset, char* into, std::size_t size) -> std::size_t {
        // Must come before the subtraction, which would wrap around for an offset past the end.
        // The lambda holds only a view, so the archive's bytes must outlive the reader.
        if (offset >= archive.size()) return 0;
        const std::size_t count = std::min<std::uint64_t>(size, archive.size() - offset);
        std::copy_n(archive.data() + offset, count, into);
        return count;
    };
}

ArchiveReader reader_of_file(const std::string& path) {
    // std::function needs a copyable target and a stream is not one, hence the shared pointer.
    // Copies of the reader share one stream and its position, so they must not be called at the
    // same time.
    auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
    return [file](std::uint64_t offset, char* into, std::size_t size) -> std::size_t {
        // A read that reached the end leaves the stream in a failed state, in which the next seek
        // would fail too.
        file->clear();
        if (!file->seekg(static_cast<std::streamoff>(offset))) return 0;
        file->read(into, static_cast<std::streamsize>(size));
        return static_cast<std::size_t>(file->gcount());
    };
}

}  // namespace quorv::core::picture
