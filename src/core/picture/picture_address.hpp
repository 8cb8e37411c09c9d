#pragma once
// Where a picture from outside may come from: the site's own origin (scheme, host and port
// of its web address), or https on any host. Any other address (another scheme, plain http
// elsewhere, one that cannot be read) is not fetched.
#include <string_view>

namespace quorv::core::picture {

// True when `url` may be fetched as a picture; `site` is the site's web address (empty when
// not known, and then only https passes).
bool is_picture_address(std::string_view url, std::string_view site);

// True when `url` is an http or https address with a host, whichever.
bool is_web_address(std::string_view url);

// True when `text` starts with a scheme ("name:"), as every address does; a Windows drive
// letter ("C:") is not one.
bool has_scheme(std::string_view text);

}  // namespace quorv::core::picture
