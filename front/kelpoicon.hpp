// kelpoicon.hpp: the window icon, an ICO file of 255 x 256 opaque 32-bit pixels as base64 text.
#pragma once

#include <string>
#include <string_view>

namespace gui {

// The icon as base64 text: lines of 64 characters, each ended by a line feed.
std::string geticondata();

// The bytes that standard base64 `text` stands for; line feeds are skipped. Throws
// std::runtime_error on a character outside the alphabet, misplaced "=" fill or a text that
// ends inside a group of four.
std::string decodebase64(std::string_view text);

}  // namespace gui
