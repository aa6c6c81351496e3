// makeseeds: writes the fuzzers' seed corpus, one tiny three-view picture in every format the
// decoder accepts (and a few variants of the common ones) into a directory.
//
//   makeseeds DIR
//
// The picture is 12 x 4: three views of 4 columns with solid, faint (alpha 31) and transparent
// pixels, so that a conversion with w1 1 to 4 carves something and colours its verges.
#include <Magick++.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int width = 12, height = 4;

Magick::Image picture()
{
    std::vector<unsigned char> px;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int view = x / 4, c = x % 4;
            const bool solid = (c + y) % 3 != 0 || view == 1;
            const unsigned char a = solid ? 255 : (c == y ? 31 : 0);
            px.insert(px.end(), {static_cast<unsigned char>(60 * view + 40), static_cast<unsigned char>(50 * c),
                                 static_cast<unsigned char>(60 * y), a});
        }
    return Magick::Image(width, height, "RGBA", Magick::CharPixel, px.data());
}

struct seed {
    const char* name;    // file name, its extension for the reader
    const char* format;  // the writer's format prefix
    void (*adjust)(Magick::Image&);
};

void none(Magick::Image&) {}
void progressive(Magick::Image& im) { im.interlaceType(Magick::PlaneInterlace); }
void rle(Magick::Image& im) { im.compressType(Magick::RLECompression); }
void grey(Magick::Image& im) { im.type(Magick::GrayscaleMatteType); }
void lossless(Magick::Image& im) { im.defineValue("webp", "lossless", "true"); }

const seed seeds[] = {
    {"rgba.png", "PNG32", none},      {"palette.png", "PNG8", none},  {"grey.png", "PNG", grey},
    {"interlaced.png", "PNG", progressive},
    {"baseline.jpg", "JPEG", none},   {"progressive.jpg", "JPEG", progressive},
    {"frame.gif", "GIF", none},       {"rgba.bmp", "BMP", none},      {"rgb.bmp", "BMP3", none},
    {"rgba.tif", "TIFF", none},       {"lossless.webp", "WEBP", lossless},
    {"lossy.webp", "WEBP", none},     {"icon.ico", "ICO", none},      {"rgba.tga", "TGA", none},
    {"rle.tga", "TGA", rle},          {"rgb.ppm", "PPM", none},       {"grey.pgm", "PGM", none},
    {"bits.pbm", "PBM", none},        {"rgba.pam", "PAM", none},
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeseeds DIR\n");
        return 2;
    }
    Magick::InitializeMagick(nullptr);
    std::filesystem::create_directories(argv[1]);
    try {
        for (const seed& s : seeds) {
            Magick::Image im = picture();
            s.adjust(im);
            im.write(std::string(s.format) + ":" + (std::filesystem::path(argv[1]) / s.name).string());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "makeseeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
