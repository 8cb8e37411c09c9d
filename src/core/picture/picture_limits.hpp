#pragma once
// What the game agrees to read of a picture from outside. An avatar is drawn at about 128
// pixels: these are far above any real one and far below what strains a phone.
#include <chrono>
#include <cstddef>

namespace quorv::core::picture {

inline constexpr std::size_t kMaxPictureBytes = 4 * 1024 * 1024;  // the download, and each archive member unpacked
inline constexpr std::size_t kMaxArchiveBytes = 16 * 1024 * 1024;  // an archive's members together, unpacked
inline constexpr std::size_t kMaxFrames = 200;                     // of an animation or an archive
inline constexpr long kMaxSide = 4096;                              // pixels of a frame's width or height
// Of one frame as its decoder makes it: its texture is made on the UI thread within one paint.
inline constexpr long long kMaxFramePixels = 1024LL * 1024LL;
// Of all frames together: 16 MB decoded, within what a phone spares for a picture and what
// the UI thread uploads in one frame; an uploaded avatar holds at most 20 frames of 256x256.
inline constexpr long long kMaxPixels = 2048LL * 2048LL;
inline constexpr std::chrono::seconds kDownloadTimeout{10};         // connecting, redirects and body together
inline constexpr int kMaxRedirects = 5;
// Downloads at once, each ending by its deadline: a screen's pictures pass stalled ones, and
// the bodies in flight stay within a few tens of MB.
inline constexpr long kMaxDownloads = 12;

}  // namespace quorv::core::picture
