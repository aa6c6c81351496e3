// makehostile: writes a set of hostile pictures into a directory, for bench_hostile.
//
//   makehostile DIR
//
// - Header-only bombs: every accepted format declaring 16000 x 16000 and 60000 x 60000 pixels
//   with (next to) no pixel data, plus a run-length BMP and a plain-text greymap, whose file
//   length cannot tell that pixels are missing.
// - Tall pictures: 765 x 16000, opaque, and transparent but for a small solid part; a 3000 x
//   3000 picture with a small solid part, for w1 1000.
// - Metadata bombs: PNG text chunks declaring 2 GiB or inflating to gigabytes.
// - A progressive JPEG of 4000 x 4000 with 1000 empty scans, a GIF of 20000 frames of 4000 x
//   4000, an ICO of 256 entries (the most the library reads) of 256 x 256 each.
// - Pictures of 16 megapixels that must still decode, for comparison.
#include "picturefixtures.hpp"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

void save(const fs::path& path, const std::string& b)
{
    std::ofstream f(path, std::ios::binary);
    f.write(b.data(), static_cast<std::streamsize>(b.size()));
    if (!f) throw std::runtime_error("cannot write " + path.string());
}

std::string filename(std::string name)
{
    for (char& c : name)
        if (c == ' ') c = '-';
    return name;
}

// Run-length coded 8-bit BMP whose only data is "end of bitmap".
std::string rlebmpheader(std::uint32_t w, std::uint32_t h)
{
    std::string b = "BM";
    put32le(b, 64), put32le(b, 0), put32le(b, 62);
    put32le(b, 40), put32le(b, w), put32le(b, h), put16le(b, 1), put16le(b, 8), put32le(b, 1), put32le(b, 2);
    put32le(b, 2835), put32le(b, 2835), put32le(b, 2), put32le(b, 0);
    b += std::string("\0\0\0\0\xff\xff\xff\0", 8);
    return b + std::string("\0\1", 2);
}

std::string plainpgmheader(std::uint32_t w, std::uint32_t h)
{
    return "P2\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n0\n";
}

// Greyscale progressive JPEG: one quantisation table, one DC table whose only code is
// category 0, so that missing entropy data reads as flat blocks; then `scans` DC scans with
// no data.
std::string progressivejpeg(std::uint32_t w, std::uint32_t h, int scans)
{
    std::string b = "\xff\xd8\xff\xdb";
    put16be(b, 67), b += '\0', b += std::string(64, '\x01');
    b += "\xff\xc2", put16be(b, 11), b += '\x08', put16be(b, h), put16be(b, w), b += std::string("\1\1\x11\0", 4);
    for (char table : {'\x00', '\x10'}) {
        b += "\xff\xc4", put16be(b, 20), b += table, b += '\1', b += std::string(15, '\0'), b += '\0';
    }
    for (int i = 0; i < scans; ++i) b += "\xff\xda", put16be(b, 8), b += std::string("\1\1\0\0\0\0", 6);
    return b + "\xff\xd9";
}

// A GIF of `frames` frames of w x h, each holding one pixel of data.
std::string manyframegif(std::uint32_t w, std::uint32_t h, int frames)
{
    std::string b = "GIF89a";
    put16le(b, w), put16le(b, h), b += std::string("\x81\0\0", 3);  // a global table of four colours
    b += std::string("\0\0\0\xff\xff\xff\xff\0\0\0\0\xff", 12);
    for (int i = 0; i < frames; ++i) {
        b += std::string("\x21\xf9\x04\0\0\0\0\0", 8);  // graphic control: no delay
        b += ',', put16le(b, 0), put16le(b, 0), put16le(b, w), put16le(b, h), b += '\0';
        b += std::string("\x02\x02\x44\x01\0", 5);  // LZW: clear, one pixel of colour 0, end
    }
    return b + ";";
}

// An ICO of `entries` entries that all point at one embedded PNG.
std::string manyentryico(const std::string& png, int entries)
{
    std::string b;
    put16le(b, 0), put16le(b, 1), put16le(b, static_cast<unsigned>(entries));
    const std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(entries);
    for (int i = 0; i < entries; ++i) {
        b += std::string(4, '\0'), put16le(b, 1), put16le(b, 32);
        put32le(b, static_cast<std::uint32_t>(png.size())), put32le(b, offset);
    }
    return b + png;
}

// A w x h PNG, transparent but for `solid(x, y)`.
template <class solidat>
std::string cutout(int w, int h, solidat solid)
{
    std::vector<rgba> px(static_cast<size_t>(w) * h, rgba{0, 0, 0, 0});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (solid(x, y)) px[static_cast<size_t>(y) * w + x] = {200, 120, 40, 255};
    Magick::Image image = magickimage(w, h, px);
    return bytesof(image, "PNG32");
}

// A 1 x 1 PNG with a zTXt chunk that inflates to about `gib` GiB.
std::string ztxtpng(int gib)
{
    const std::string text = std::string("Comment\0\0", 9) + zzeros((std::uint64_t{1} << 30) * gib / (258 * 8));
    return png(1, 1, 8, 6, std::string("\x10\x20\x30\x40", 4), pngchunk("zTXt", text));
}

// Opaque 4096 x 4096 pictures of a few colours, in the formats that take the most memory.
void largepictures(const fs::path& dir)
{
    Magick::Image image(Magick::Geometry(4096, 4096), Magick::Color("red"));
    image.pixelColor(4095, 4095, Magick::Color("blue"));
    save(dir / "16mp-rgb.png", bytesof(image, "PNG24"));
    save(dir / "16mp.jpg", bytesof(image, "JPEG"));
    image.type(Magick::GrayscaleType);
    save(dir / "16mp-grey.png", bytesof(image, "PNG"));
    Magick::Image cmyk(Magick::Geometry(4096, 4096), Magick::Color("red"));
    cmyk.colorSpace(Magick::CMYKColorspace);
    save(dir / "16mp-cmyk.jpg", bytesof(cmyk, "JPEG"));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makehostile DIR\n");
        return 2;
    }
    const fs::path dir = argv[1];
    try {
        Magick::InitializeMagick(nullptr);
        fs::create_directories(dir);
        for (std::uint32_t n : {16000u, 60000u}) {
            const std::string side = std::to_string(n);
            for (const auto& [fmt, bytes] : hugeheaders(n)) save(dir / filename("header-" + side + "-" + fmt), bytes);
            save(dir / ("header-" + side + "-BMP-RLE"), rlebmpheader(n, n));
            save(dir / ("header-" + side + "-PGM-plain"), plainpgmheader(n, n));
        }
        for (const bomb& b : metadatabombs()) save(dir / filename("metadata-" + b.name), b.bytes);
        save(dir / "metadata-zTXt-of-3-GiB", ztxtpng(3));

        save(dir / "tall-opaque.png", cutout(765, 16000, [](int, int) { return true; }));
        save(dir / "tall-small.png", cutout(765, 16000, [](int, int y) { return y >= 9000 && y < 9020; }));
        save(dir / "wide-small.png", cutout(3000, 3000, [](int x, int y) {
                 return y >= 1000 && y < 1020 && x % 1000 >= 400 && x % 1000 < 600;
             }));

        save(dir / "progressive-1000.jpg", progressivejpeg(4000, 4000, 1000));
        save(dir / "frames-20000.gif", manyframegif(4000, 4000, 20000));
        Magick::Image icon(Magick::Geometry(256, 256), Magick::Color("red"));
        save(dir / "entries-256.ico", manyentryico(bytesof(icon, "PNG32"), 256));
        largepictures(dir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "makehostile: %s\n", e.what());
        return 1;
    }
    return 0;
}
