// picture.hpp: decoding a picture file's bytes into RGBA, one way for the conversion and the
// preview alike.
//
//   std::string bytes = readfile(path);   // core/files.hpp
//   picturesize s = pingpicture(bytes);   // the size from the header, no pixels decoded
//   picture pic = decodergba(bytes);      // pic.rgba: rows from the top, r g b a each
//
// Both throw tessmold::error with a plain message for anything they refuse.
//
// ImageMagick also reads formats that are scripts or that open, read or write other files
// (MSL, MVG, SVG, TXT, "@" lists, URLs ...). A path the user types or drops must never reach
// one of those, so only raster picture formats are decoded here.
//
// The pixels are the ones stored: RGB and RGBA samples keep their values whatever gamma the
// file declares; grey, palette and CMYK pictures become RGB. Rows stored bottom up (BMP, ICO,
// TGA by its origin bits, TIFF by its orientation tag) come out top row first; the EXIF
// orientation of a photo is a display hint and is left alone.
//
// Decoding is bounded by limits of its own, whatever the system's ImageMagick policy says
// (a policy can only make them tighter): at most maxside pixels along each side and maxpixels
// in all, pixels in memory only (never a cache file), and decodeseconds of decoding. No
// metadata is decoded: PNG text, profile and EXIF chunks are dropped before the decoder runs.
#pragma once

#include "tessmold.hpp"

#include <cstdint>
#include <string>

namespace tessmold {

inline constexpr std::int64_t maxside = 16000;      // widest and tallest picture decoded
inline constexpr std::int64_t maxpixels = 1 << 24;  // largest area decoded: 4096 x 4096
inline constexpr double decodeseconds = 5;          // longest decode before it is given up

// A picture's size in pixels, as decodergba will give it.
struct picturesize {
    std::int64_t width;   // columns
    std::int64_t height;  // rows
};

// The size of the first picture in `bytes`, read from its header; no pixel is decoded, and a
// header of any size is answered. With `format` empty the format is recognised from the
// content; only raster picture formats (PNG, JPEG, GIF, BMP, TIFF, WebP, ICO, TGA, PNM) are
// accepted. Throws tessmold::error when the content is refused or its header unreadable.
picturesize pingpicture(const std::string& bytes, const std::string& format = "");

// Decodes the first picture in `bytes` (format as for pingpicture) into RGBA. Throws
// tessmold::error when the content is refused, damaged (truncated, or data the decoder calls
// corrupt), larger than the limits above, or runs out of memory.
picture decodergba(const std::string& bytes, const std::string& format = "");

}  // namespace tessmold
