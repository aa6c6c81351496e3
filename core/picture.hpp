// picture.hpp: decoding a picture from bytes, refusing anything that is not a raster picture.
//
// ImageMagick also reads formats that are scripts or that open, read or write other files
// (MSL, MVG, SVG, TXT, "@" lists, URLs ...). A path the user types or drops must never reach
// one of those, so both the conversion and the preview decode through here.
#pragma once

#include <Magick++.h>

#include <string>

namespace tessmold {

// Decodes one picture from `bytes`. With `format` empty the format is recognised from the
// content; only raster picture formats (PNG, JPEG, GIF, BMP, TIFF, WebP, ICO, TGA, PNM) are
// accepted. Throws tessmold::error when the content is refused or cannot be decoded.
// Initialises the image library on first use.
Magick::Image decodepicture(const std::string& bytes, const std::string& format = "");

}  // namespace tessmold
