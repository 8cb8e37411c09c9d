#include "core/mailto/mail_address.hpp"

#include "core/mailto/percent_encoding.hpp"

namespace quorv::core::mailto {

namespace {

std::string relaxed_without_number_sign() {
    std::string kept(kRelaxedSet);
    std::erase(kept, '#');
    return kept;
}

}  // namespace

std::string encode_recipient(std::string_view recipient) { return percent_encode(recipient, "@"); }

std::string controls_to_blanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            out += ' ';
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            out += ' ';  // U+0080 to U+009F
            ++i;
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
    return "subject=" + percent_encode(controls_to_blanks(subject), kept) + "&body=" + percent_encode(body, kept);
}

std::string mailto_address(std::string_view recipient, std::string_view subject, std::string_view body,
                           Reader reader) {
    return "mailto:" + encode_recipient(recipient) + "?" + mail_query(subject, body, reader);
}

}  // namespace quorv::core::mailto
