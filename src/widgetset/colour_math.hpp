#pragma once
// Colour parsing and the pixel maths of the background textures (no Python here).
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quorv::widgetset {

using Rgba = std::array<double, 4>;

// Red, green and blue of "#RRGGBB": every leading '#' is dropped, characters after the
// sixth are ignored. Throws std::invalid_argument when a component is missing or not hex.
std::array<double, 3> parse_hex_rgb(std::string_view text);

// Rows bottom-up of a 1 x height strip, RGBA bytes, bottom colour first.
// Throws std::domain_error when a channel leaves 0..1.
std::vector<std::uint8_t> vertical_gradient_bytes(const Rgba& top, const Rgba& bottom, int height);

// r, g and b times `factor`, each capped at 1.0 when `cap_at_one`; alpha kept.
Rgba scale_rgb(const Rgba& colour, double factor, bool cap_at_one);

// The border drawn around a drop-down panel of colour `panel`: a darker, stronger line for a
// light theme (rgb x 0.55, alpha 0.2), a lighter one otherwise (rgb x 2.5 capped, alpha 0.18).
Rgba theme_border(const Rgba& panel, bool light_theme);

// A size x size square, rows bottom-up, the colour's alpha falling off as a raised cosine
// from the centre to the corners. Throws std::domain_error when a channel leaves 0..1.
std::vector<std::uint8_t> radial_glow_bytes(const Rgba& colour, int size);

}  // namespace quorv::widgetset
