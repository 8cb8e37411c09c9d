#pragma once
// The download of a picture from outside: no header of the game's own (no session, no
// cookie), a byte cap, one deadline for connecting, every redirect and the body, and every
// redirect held to the address rule of the first address. Plain C++: callers release the GIL.
#include <stdexcept>
#include <string>

namespace quorv::core::picture {

// A picture the game does not show; the text says why.
class PictureRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The body of the picture at `url`; `site` is the site's web address. Throws PictureRefused.
std::string fetch_picture(const std::string& url, const std::string& site);

}  // namespace quorv::core::picture
