/*
 * Parses hex colours, derives scaled and border colours, and computes the RGBA pixels of two
 * background textures. Channels are doubles in which 1.0 is full strength, and they become bytes
 * only through channel_byte, which rejects an out-of-range value instead of clamping it. The
 * functions keep no state and report bad input by throwing standard exceptions.
 */
#include "widgetset/colour_math.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace quorv::widgetset {

namespace {

// Returns -1 for a character that is no hex digit, which component takes as its error mark.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A one- or two-digit component; anything else is no colour.
double component(std::string_view digits, std::string_view whole) {
    // Two digits build up from the left: "80" is 8 * 16 + 0 = 128.
    int value = 0;
    for (char c : digits) {
        const int d = hex_digit(c);
        if (d < 0) {
            value = -1;
            break;
        }
        value = value * 16 + d;
    }
    // Empty digits need their own test, because value is still 0 then and would pass as black.
    if (digits.empty() || value < 0) {
        throw std::invalid_argument("invalid hexadecimal colour component '" + std::string(digits) + "' in '" +
                                    std::string(whole) + "'");
    }
    return value / 255.0;
}

// Truncation toward zero of value * 255, which must be a byte.
std::uint8_t channel_byte(double value) {
    // 0.5 gives 127.5 and is cut to 127, not rounded to 128.
    const double scaled = std::trunc(value * 255.0);
    // Written as a negated range so that NaN, which fails both comparisons, is rejected too;
    // casting it to a byte would be undefined.
    if (!(scaled >= 0.0 && scaled <= 255.0)) throw std::domain_error("bytes must be in range(0, 256)");
    return static_cast<std::uint8_t>(scaled);
}

}  // namespace

Rgba scale_rgb(const Rgba& colour, double factor, bool cap_at_one) {
    Rgba out = colour;
    for (std::size_t k = 0; k < 3; ++k) {
        out[k] = colour[k] * factor;
        if (cap_at_one) out[k] = std::min(1.0, out[k]);
    }
    return out;
}

Rgba theme_border(const Rgba& panel, bool light_theme) {
    // The light factor is below 1 and needs no cap. On a dark theme (0.5, 0.2, 0.1) becomes (1.0,
    // 0.5, 0.25), the first channel capped from 1.25. The panel's alpha is replaced in both cases.
    Rgba border = light_theme ? scale_rgb(panel, 0.55, false) : scale_rgb(panel, 2.5, true);
    border[3] = light_theme ? 0.2 : 0.18;
    return border;
}

// Short text is not expanded: "#FFF" throws, since nothing is left for blue, while "#12345" is
// accepted with blue as 5/255.
std::array<double, 3> parse_hex_rgb(std::string_view text) {
    std::string_view digits = text;
    while (!digits.empty() && digits.front() == '#') digits.remove_prefix(1);
    std::array<double, 3> rgb{};
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        const std::size_t offset = 2 * i;
        // substr throws std::out_of_range for an offset past the end; the empty view lets
        // component report a missing part as a bad colour.
        rgb[i] = component(offset < digits.size() ? digits.substr(offset, 2) : std::string_view(), text);
    }
    return rgb;
}

std::vector<std::uint8_t> vertical_gradient_bytes(const Rgba& top, const Rgba& bottom, int height) {
    // Checked before the cast below, which would turn a negative height into a huge size.
    if (height < 1) throw std::invalid_argument("gradient height must be at least 1");
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(height) * 4);
    for (int row = 0; row < height; ++row) {
        // A one-row strip carries the bottom colour.
        const double t = height > 1 ? static_cast<double>(row) / (height - 1) : 0.0;
        // Alpha is blended like the colours. For height 3, bottom 0 and top 1, t is 0, 0.5 and 1
        // and the bytes are 0, 127 and 255.
        for (std::size_t k = 0; k < 4; ++k) bytes.push_back(channel_byte(bottom[k] * (1.0 - t) + top[k] * t));
    }
    return bytes;
}

std::vector<std::uint8_t> radial_glow_bytes(const Rgba& colour, int size) {
    if (size < 1) throw std::invalid_argument("glow size must be at least 1");
    const double cx = size / 2.0;
    const double cy = cx;
    // Distance from the centre to a corner, so t reaches 1 at the corner and not at the middle of
    // a side. For size 4 and alpha 1, pixel (2, 2) gets 255, pixel (0, 0) gets 0, and the middle
    // of the left side still gets 50.
    const double max_d = std::sqrt(cx * cx + cy * cy);
    // The colour is the same for every pixel, so it is converted once and only alpha is computed
    // in the loop.
    const std::uint8_t r = channel_byte(colour[0]);
    const std::uint8_t g = channel_byte(colour[1]);
    const std::uint8_t b = channel_byte(colour[2]);
    const double peak_a = colour[3];
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(size) * size * 4);
    for (int row = 0; row < size; ++row) {
        for (int col = 0; col < size; ++col) {
            const double dx = col - cx;
            const double dy = row - cy;
            const double dist = std::sqrt(dx * dx + dy * dy);
            const double t = std::min(dist / max_d, 1.0);
            const double falloff = 0.5 + 0.5 * std::cos(std::numbers::pi * t);
            bytes.insert(bytes.end(), {r, g, b, channel_byte(peak_a * falloff)});
        }
    }
    return bytes;
}

}  // namespace quorv::widgetset
