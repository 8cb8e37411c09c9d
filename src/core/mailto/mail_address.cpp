/*
 * Builds the text of a "mailto:" address in two parts, the recipient and a query of subject and
 * body, each run through percent_encode with its own set of kept characters. The header syntax
 * ("?", "&", "=") is added around values that are already encoded, so a typed one stands as "%3F",
 * "%26" or "%3D".
 */
#include "core/mailto/mail_address.hpp"

#include "core/mailto/percent_encoding.hpp"

namespace quorv::core::mailto {

namespace {

// The static in mail_query holds the result, so the set is made once.
std::string relaxed_without_number_sign() {
    std::string kept(kRelaxedSet);
    std::erase(kept, '#');
    return kept;
}

// The length in bytes of the control character (C0, DEL or C1) that starts at text[at], or 0.
std::size_t control_length(std::string_view text, std::size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x20 || c == 0x7F) return 1;
    // In UTF-8 the C1 controls are 0xC2 followed by 0x80 to 0x9F; 0xC2 0xA9 is a printable sign
    // and gives 0.
    if (c == 0xC2 && at + 1 < text.size()) {
        const auto next = static_cast<unsigned char>(text[at + 1]);
        if (next >= 0x80 && next <= 0x9F) return 2;  // U+0080 to U+009F
    }
    return 0;
}

}  // namespace

std::string encode_recipient(std::string_view recipient) { return percent_encode(recipient, "@"); }

std::string controls_to_blanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (const std::size_t length = control_length(text, i)) {
            out += ' ';
            // The loop's own ++i steps over one byte, so a two-byte control adds one more here and
            // becomes a single blank.
            i += length - 1;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string mail_query(std::string_view subject, std::string_view body, Reader reader) {
    if (reader == Reader::Ios) {
        return "subject=" + percent_encode(subject, "") + "&body=" + percent_encode(body, "");
    }
    static const std::string kept = relaxed_without_number_sign();
    // The relaxed set keeps the line feed, so a raw one in the subject would pass through; the
    // body is meant to keep its own.
    return "subject=" + percent_encode(controls_to_blanks(subject), kept) + "&body=" + percent_encode(body, kept);
}

std::string mailto_address(std::string_view recipient, std::string_view subject, std::string_view body,
                           Reader reader) {
    return "mailto:" + encode_recipient(recipient) + "?" + mail_query(subject, body, reader);
}

}  // namespace quorv::core::mailto
