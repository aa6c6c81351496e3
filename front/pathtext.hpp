// pathtext.hpp: the plain text rules of the window: whole numbers typed into fields, and the
// parts of a picture path from which the output name is formed. Slash and backslash both
// separate; drive ("C:") and network-share ("//server/share") prefixes are kept whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gui {

// Reads a field's text as a whole number: blanks around it ignored, one leading + or -, then
// one or more decimal digits (leading zeros allowed). No value for any other text, blanks
// alone included. Values beyond the range of long long saturate at its ends, so a huge
// number still compares as huge.
std::optional<long long> wholenumber(std::string_view text);

// The directory part: C:/pics/a.png -> "C:/pics", C:/a.png -> "C:/", D:a.png -> "D:",
// //server/share/a.png -> "//server/share/", a.png -> "".
std::string dirpart(std::string_view path);

// The base name: the file name up to its last full stop ("car.side.png" -> "car.side"),
// the whole file name when it has none or only full stops stand before it (".png" -> ".png").
std::string basename(std::string_view path);

// dirname + "/" + name, without the "/" when dirname is empty, a drive alone, or already ends
// with a separator; so the output always lies beside the picture.
std::string joinpath(std::string_view dirname, std::string_view name);

}  // namespace gui
