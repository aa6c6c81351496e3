// base64.cpp: standard base64, as the window icon is kept.
#include "base64.hpp"

#include <stdexcept>

namespace gui {

// Gathers characters as 6-bit values in groups of four, packs each full group into 24 bits and
// appends one to three bytes, depending on the fill.
std::string decodebase64(std::string_view text)
{
    std::string bytes;
    unsigned quad[4];
    int have = 0, fill = 0;
    for (char ch : text) {
        if (ch == '\n') continue;
        int v;
        if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
        else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
        else if (ch == '+') v = 62;
        else if (ch == '/') v = 63;
        else if (ch == '=') v = -1;
        else throw std::runtime_error("base64: a character outside the alphabet");
        if (fill > 0 && v >= 0) throw std::runtime_error("base64: text after the end fill");
        if (v < 0) {
            // A byte needs two characters (12 bits), so fill can stand only third or fourth.
            if (have < 2) throw std::runtime_error("base64: end fill too early in a group");
            ++fill;
            v = 0;
        }
        quad[have++] = static_cast<unsigned>(v);
        if (have == 4) {
            // "TWE=" gives 19, 22, 4, 0, so n is 0x4D6100; with fill at 1, only 4D and 61 are
            // appended.
            unsigned n = quad[0] << 18 | quad[1] << 12 | quad[2] << 6 | quad[3];
            bytes += static_cast<char>(n >> 16 & 0xff);
            if (fill < 2) bytes += static_cast<char>(n >> 8 & 0xff);
            if (fill < 1) bytes += static_cast<char>(n & 0xff);
            have = 0;
            // From here only line feeds pass: an alphabet character fails the fill test, another
            // "=" fails because have is 0.
            if (fill > 0) fill = 3;  // the group with the fill was the last one
        }
    }
    if (have != 0) throw std::runtime_error("base64: the text ends inside a group");
    return bytes;
}

}  // namespace gui
