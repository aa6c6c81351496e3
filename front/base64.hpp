// base64.hpp: reading standard base64 text.
#pragma once

#include <string>
#include <string_view>

namespace gui {

// The bytes that standard base64 `text` stands for; line feeds are skipped. Throws
// std::runtime_error on a character outside the alphabet, misplaced "=" fill or a text that
// ends inside a group of four.
std::string decodebase64(std::string_view text);

}  // namespace gui
