// kelpoicon.hpp: the window icon, an ICO file of 255 x 256 opaque 32-bit pixels as base64 text.
#pragma once

#include <string>

namespace gui {

// The icon as base64 text: lines of 64 characters, each ended by a line feed.
std::string geticondata();

}  // namespace gui
