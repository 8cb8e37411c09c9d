/*
 * Converts between bytes and base64 text. The encoder takes three bytes at a time and pads the
 * remainder. The decoders look each character up in a 256-entry table built at compile time and
 * push its 6-bit value into a BitSink, which gives out whole bytes; they differ in alphabet, in
 * which characters they skip or refuse, and in how they judge the ending. Bits left over at the
 * end, too few for a byte, are dropped without a check.
 */
#include "core/crypto/base64.hpp"

#include <array>
#include <cstdint>

namespace quorv::core::crypto {

namespace {

constexpr std::string_view kStandardDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrlSafeDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::uint8_t kNotADigit = 0xff;

using DecodeTable = std::array<std::uint8_t, 256>;

constexpr DecodeTable make_table(std::string_view digits) {
    DecodeTable table{};
    // Zero is the value of the digit A, so unused slots need a mark outside 0 to 63.
    table.fill(kNotADigit);
    for (std::size_t i = 0; i < digits.size(); ++i) table[static_cast<unsigned char>(digits[i])] = static_cast<std::uint8_t>(i);
    return table;
}

constexpr DecodeTable kStandardTable = make_table(kStandardDigits);
constexpr DecodeTable kUrlSafeStrictTable = make_table(kUrlSafeDigits);

// Collects 6-bit digits into bytes.
class BitSink {
public:
    void push(std::uint8_t digit) {
        // A push adds 6 bits to at most 6 waiting ones, so no more than one byte is ready at a
        // time. Bits already given out stay above count_ until the mask or the shift removes them.
        // For the digits QUI the count goes 6, 12 down to 4, 10 down to 2.
        bits_ = (bits_ << 6) | digit;
        count_ += 6;
        if (count_ >= 8) {
            count_ -= 8;
            out_.push_back(static_cast<char>((bits_ >> count_) & 0xff));
        }
    }
    std::string take() { return std::move(out_); }

private:
    std::uint32_t bits_ = 0;
    int count_ = 0;
    std::string out_;
};

}  // namespace

std::string base64_encode(std::string_view bytes, Alphabet alphabet) {
    const std::string_view digits = alphabet == Alphabet::Standard ? kStandardDigits : kUrlSafeDigits;
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = (static_cast<std::uint8_t>(bytes[i]) << 16) |
                                    (static_cast<std::uint8_t>(bytes[i + 1]) << 8) | static_cast<std::uint8_t>(bytes[i + 2]);
        out += digits[(group >> 18) & 63];
        out += digits[(group >> 12) & 63];
        out += digits[(group >> 6) & 63];
        out += digits[group & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One leftover byte 0x41 gives the digit values 16 and 16, then two pads: QQ==.
        std::uint32_t group = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (rest == 2) group |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
        out += digits[(group >> 18) & 63];
        out += digits[(group >> 12) & 63];
        out += rest == 2 ? digits[(group >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> base64_decode_lenient(std::string_view text) {
    const DecodeTable& table = kStandardTable;
    BitSink sink;
    int group_position = 0;  // data digits seen in the current group of four
    int pads = 0;
    for (const char ch : text) {
        if (ch == '=') {
            // Padding ends the input once it completes a group of at least two digits.
            if (group_position >= 2 && group_position + ++pads >= 4) return sink.take();
            // A pad after fewer than two digits of a group is skipped and not counted.
            continue;
        }
        const std::uint8_t digit = table[static_cast<unsigned char>(ch)];
        if (digit == kNotADigit) continue;
        // A digit after an incomplete padding cancels it, so QQ=Q= decodes like QQQ=.
        pads = 0;
        sink.push(digit);
        group_position = (group_position + 1) % 4;
    }
    if (group_position != 0) return std::nullopt;
    return sink.take();
}

std::optional<std::string> base64url_decode_blank_tolerant(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\n\r\f";
    BitSink sink;
    std::size_t digits = 0;
    std::size_t pads = 0;
    for (const char ch : text) {
        if (kBlanks.find(ch) != std::string_view::npos) continue;
        if (ch == '=') {
            ++pads;
            continue;
        }
        const std::uint8_t digit = kUrlSafeStrictTable[static_cast<unsigned char>(ch)];
        if (digit == kNotADigit || pads > 0) return std::nullopt;
        sink.push(digit);
        ++digits;
    }
    const std::size_t in_last_group = digits % 4;
    // A lone digit holds 6 bits, too few for a byte. Two digits allow up to two pads, three allow
    // one, and a full group allows none.
    if (in_last_group == 1 || pads > (4 - in_last_group) % 4) return std::nullopt;
    return sink.take();
}

std::optional<std::string> base64url_decode_unpadded(std::string_view text) {
    // The text length can stand for the digit count because the loop refuses every other
    // character, pads included.
    if (text.size() % 4 == 1) return std::nullopt;
    BitSink sink;
    for (const char ch : text) {
        const std::uint8_t digit = kUrlSafeStrictTable[static_cast<unsigned char>(ch)];
        if (digit == kNotADigit) return std::nullopt;
        sink.push(digit);
    }
    return sink.take();
}

}  // namespace quorv::core::crypto
