// pictureset.hpp: the pictures the colour reduction is measured and tested on.
//
// makepicture(name, width, height) draws one of them as RGBA bytes, row 0 at the top, the same
// bytes on every call. Any size works; "256colours" needs at least 16 x 16 to hold all 256.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pictureset {

inline constexpr std::array<const char*, 6> picturenames{
    "gradient",    // all four channels in smooth ramps, alpha from 0 to 255
    "shapes",      // discs, a ring and boxes with soft edges, overlapping, on transparency
    "noise",       // every byte random
    "256colours",  // 16 x 16 blocks of 256 colours, 64 of them faint
    "alpharamp",   // alpha rising left to right over colours changing down the rows
    "photo",       // smooth areas with grain and texture, cut out with a soft edge
};

// The picture `name` (one of picturenames); throws std::invalid_argument for another name.
std::vector<std::uint8_t> makepicture(const std::string& name, int width, int height);

}  // namespace pictureset
