#pragma once
// What the game agrees to read of a picture from outside. An avatar is drawn at about 128
// pixels: these are far above any real one and far below what strains a phone.
#include <chrono>
#include <cstddef>

namespace quorv::core::picture {

inline constexpr std::size_t kMaxPictureBytes = 4 * 1024 * 1024;  // the download, and each archive member unpacked
inline constexpr std::size_t kMaxArchiveBytes = 16 * 1024 * 1024;  // an archive's members together, unpacked
inline constexpr std::size_t kMaxFrames = 200;                     // of an animation or an archive
// Of a JPEG (all frames of an MPO): a progressive one has about ten, each a pass over its pixels.
inline constexpr std::size_t kMaxJpegScans = 500;
// Of a PNG: an encoder writes its data in chunks of 8 KB or more, an animation two a frame.
inline constexpr std::size_t kMaxPngChunks = 10000;
// Of one entry of an archive's directory: its fixed fields, name, extra fields and comment.
inline constexpr std::size_t kMaxListedEntryBytes = 1024;
inline constexpr long kMaxSide = 4096;                              // pixels of a frame's width or height
// Of one frame as a texture: it is made on the UI thread within one paint. A frame from the
// site is decoded at no more than this; one larger is refused.
inline constexpr long kMaxShownSide = 1024;
inline constexpr long long kMaxFramePixels = static_cast<long long>(kMaxShownSide) * kMaxShownSide;
// Of all frames together: 16 MB decoded, within what a phone spares for a picture and what
// the UI thread uploads in one frame; an uploaded avatar holds at most 20 frames of 256x256.
inline constexpr long long kMaxPixels = 2048LL * 2048LL;
// Of one frame of a picture the player picked, decoded only to be scaled down (a screenshot
// or a photo), one frame at a time: what all frames together may hold.
inline constexpr long long kMaxScaledFramePixels = kMaxPixels;
inline constexpr std::chrono::seconds kDownloadTimeout{10};         // connecting, redirects and body together
inline constexpr int kMaxRedirects = 5;
// Downloads at once, each ending by its deadline: a screen's pictures pass stalled ones, and
// the bodies in flight stay within a few tens of MB.
inline constexpr long kMaxDownloads = 12;

}  // namespace quorv::core::picture
