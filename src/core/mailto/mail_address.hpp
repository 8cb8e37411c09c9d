#pragma once
// "mailto:" addresses with a subject and a body, built so that nothing typed into the
// recipient, subject or body can add a header field, a recipient or cut the body short.
#include <string>
#include <string_view>

namespace quorv::core::mailto {

// How the mail client reads the address: a desktop URL handler gets a readable address
// (blanks and line breaks kept), the iOS URL opener a strictly encoded one.
enum class Reader { Desktop, Ios };

// The recipient as it may stand in a "mailto:" address: only the unreserved characters and
// "@" are kept, so "?", "&", "," and "#" cannot start a query, a field or another recipient.
std::string encode_recipient(std::string_view recipient);

// UTF-8 text with every control character (C0, DEL and C1) replaced by a blank.
std::string controls_to_blanks(std::string_view text);

// "subject=<subject>&body=<body>" with both values encoded for `reader`: on the desktop by
// the relaxed set without "#" (a "#" would end the address and drop the rest of the body),
// the subject's control characters first made blanks; on iOS plain percent-encoding.
std::string mail_query(std::string_view subject, std::string_view body, Reader reader);

// "mailto:" + encode_recipient(recipient) + "?" + mail_query(subject, body, reader).
std::string mailto_address(std::string_view recipient, std::string_view subject, std::string_view body,
                           Reader reader);

}  // namespace quorv::core::mailto
