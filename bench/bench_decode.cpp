// bench_decode: hostile picture files, and one decode of a file, to be timed from outside.
//
//   bench_decode write DIR         writes the hostile set into DIR: headers of every format that
//                                  claim 16000 x 16000 and 60000 x 60000 pixels, PNG metadata
//                                  bombs, and pictures of 16 megapixels for comparison
//   bench_decode decode|ping FILE  decodes FILE as the conversion and the preview do, or reads
//                                  only its header as the preview does first; prints the outcome
//
// Time and peak memory come from the caller, e.g.
//   for f in DIR/*; do /usr/bin/time -f "%e s %M KB" build/bench/bench_decode decode $f; done
#include "files.hpp"
#include "picture.hpp"
#include "picturefixtures.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

void writefile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Opaque 4096 x 4096 pictures of a few colours, in the formats that take the most memory.
void writelarge(const std::filesystem::path& dir)
{
    Magick::Image image(Magick::Geometry(4096, 4096), Magick::Color("red"));
    image.pixelColor(4095, 4095, Magick::Color("blue"));
    writefile(dir / "16mp-rgb.png", fixtures::bytesof(image, "PNG24"));
    writefile(dir / "16mp.jpg", fixtures::bytesof(image, "JPEG"));
    image.type(Magick::GrayscaleType);
    writefile(dir / "16mp-grey.png", fixtures::bytesof(image, "PNG"));
    Magick::Image cmyk(Magick::Geometry(4096, 4096), Magick::Color("red"));
    cmyk.colorSpace(Magick::CMYKColorspace);
    writefile(dir / "16mp-cmyk.jpg", fixtures::bytesof(cmyk, "JPEG"));
}

std::string filename(std::string name)
{
    for (char& c : name)
        if (c == ' ') c = '-';
    return name;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode == "write") {
        Magick::InitializeMagick(argv[0]);
        const std::filesystem::path dir = argv[2];
        std::filesystem::create_directories(dir);
        for (std::uint32_t n : {16000u, 60000u})
            for (const auto& [fmt, bytes] : fixtures::hugeheaders(n))
                writefile(dir / filename("header-" + std::to_string(n) + "-" + fmt), bytes);
        for (const fixtures::bomb& b : fixtures::metadatabombs()) writefile(dir / filename("metadata-" + b.name), b.bytes);
        writelarge(dir);
        return 0;
    }
    if (mode == "decode" || mode == "ping") {
        try {
            const std::string bytes = tessmold::readfile(argv[2]);
            if (mode == "ping") {
                const tessmold::picturesize s = tessmold::pingpicture(bytes);
                std::printf("header %lld x %lld\n", static_cast<long long>(s.width), static_cast<long long>(s.height));
            } else {
                const tessmold::picture pic = tessmold::decodergba(bytes);
                std::printf("decoded %d x %d\n", pic.width, pic.height);
            }
        } catch (const tessmold::error& e) {
            std::printf("refused: %s\n", e.what());
        }
        return 0;
    }
    std::fprintf(stderr, "usage: bench_decode write DIR | decode FILE | ping FILE\n");
    return 2;
}
