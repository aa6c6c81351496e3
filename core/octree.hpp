// octree.hpp: reducing RGBA pixels to at most 255 colours, in place.
//
// How to use it: call reducecolours(rgba) on the pixels of a picture, four bytes r g b a each.
//
// - A picture with at most 255 distinct colours is left exactly as it is.
// - Otherwise every pixel gets one of at most 255 colours, and of exactly 255 unless the
//   picture's colours collapse into fewer: all fully transparent colours become one,
//   (0, 0, 0, 0), and in a picture of more than 16384 colours those whose alpha-multiplied
//   channels agree in their top 8 bits become one. No dithering: pixels of one colour all get
//   the same colour.
// - A pixel whose alpha is above solidlimit keeps an alpha above it, and one at or below it
//   keeps an alpha at or below it: the reduction never changes which pixels are solid.
// - The result depends only on which colours the pixels have and how many of each, never on
//   their arrangement, addresses or hash order.
//
// Colours are grouped by an octree over the colours multiplied by their alpha, alpha
// included; the two cheapest sibling groups (pixel count times squared distance) merge first.
// The working memory is at most about 20 bytes a pixel, freed before it returns.
#pragma once

#include <cstdint>
#include <vector>

namespace tessmold {

inline constexpr int mostcolours = 255;  // colours left at most
inline constexpr int solidlimit = 31;    // colours with alpha above this and the others never merge

// Reduces the RGBA pixels (4 bytes each; a trailing partial pixel is ignored) in place.
void reducecolours(std::vector<std::uint8_t>& rgba);

}  // namespace tessmold
