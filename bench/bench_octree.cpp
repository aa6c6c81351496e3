// bench_octree: our colour reduction against the image library's octree, side by side.
//
//   bench_octree [width height]     (765 x 255 unless given)
//
// For each picture of tools/pictureset.hpp, written as a PNG file: the time to decode it, the
// time of imgload (decode and our reduction) and of the library's quantize alone (255 colours,
// tree depth 8, no dither, sRGB), and for both reductions the colour error, the colours used
// and the pixels that changed between solid (alpha > 31) and not. The error is the root mean
// square over the pixels of the distance between (r a, g a, b a, 255 a) / 255 before and after,
// in 8-bit units. Times are medians of several runs. The goal on time is the larger of a tenth
// of the library's time and three times the decode time.
#include "files.hpp"
#include "octree.hpp"
#include "picture.hpp"
#include "pictureset.hpp"
#include "tessmold.hpp"

#include <Magick++.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using bytes = std::vector<std::uint8_t>;

static double medianms(int runs, const std::function<void()>& f)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

static bytes rgbaof(Magick::Image& image)
{
    bytes px(image.columns() * image.rows() * 4);
    image.write(0, 0, image.columns(), image.rows(), "RGBA", Magick::CharPixel, px.data());
    return px;
}

// What a reduction did to the pixels.
struct outcome {
    double error = 0;     // RMS distance of the colours multiplied by alpha, plus alpha
    size_t colours = 0;   // distinct colours after
    size_t crossed = 0;   // pixels that changed between solid and not
};

static outcome compare(const bytes& before, const bytes& after)
{
    outcome o;
    std::set<std::uint32_t> seen;
    double sum = 0;
    for (size_t i = 0; i + 3 < before.size(); i += 4) {
        double a0 = before[i + 3], a1 = after[i + 3];
        for (int c = 0; c < 3; ++c) {
            double d = (before[i + c] * a0 - after[i + c] * a1) / 255;
            sum += d * d;
        }
        sum += (a0 - a1) * (a0 - a1);
        o.crossed += (a0 > tessmold::solidlimit) != (a1 > tessmold::solidlimit);
        seen.insert(after[i] | after[i + 1] << 8 | after[i + 2] << 16 | static_cast<std::uint32_t>(after[i + 3]) << 24);
    }
    o.error = std::sqrt(sum / static_cast<double>(before.size() / 4));
    o.colours = seen.size();
    return o;
}

static void libraryquantize(Magick::Image& image)
{
    image.quantizeColors(255);
    image.quantizeColorSpace(Magick::sRGBColorspace);
    image.quantizeTreeDepth(8);
    image.quantizeDither(false);
    image.quantizeDitherMethod(Magick::NoDitherMethod);
    image.quantize();
}

int main(int argc, char** argv)
{
    Magick::InitializeMagick(nullptr);
    const int width = argc > 2 ? std::atoi(argv[1]) : 765, height = argc > 2 ? std::atoi(argv[2]) : 255;
    fs::path dir = fs::temp_directory_path() / ("bench_octree-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::printf("%dx%d pictures; times in ms, medians of 7 runs (library: 3)\n", width, height);
    std::printf("%-10s %6s | %-35s | %-34s | %5s %s\n", "", "", "ours", "library octree", "", "");
    std::printf("%-10s %6s | %7s %6s %6s %6s %6s | %7s %6s %6s %6s | %5s %s\n", "picture", "decode", "load+r",
                "reduce", "error", "colrs", "solid", "quant", "error", "colrs", "solid", "goal", "met");
    bool allmet = true;
    try {
        for (const char* name : pictureset::picturenames) {
            const bytes px = pictureset::makepicture(name, width, height);
            const std::string path = (dir / (std::string(name) + ".png")).string();
            Magick::Image(width, height, "RGBA", Magick::CharPixel, px.data()).write("PNG32:" + path);

            double decode = medianms(7, [&] { (void)tessmold::decodergba(tessmold::readfile(path)); });
            const bytes original = tessmold::decodergba(tessmold::readfile(path)).rgba;
            const Magick::Image decoded(width, height, "RGBA", Magick::CharPixel, original.data());
            if (original != px) std::printf("%s: the PNG file did not keep the pixels\n", name);

            tessmold::picture ours;
            double load = medianms(7, [&] { ours = tessmold::imgload(path); });
            double reduce = medianms(7, [&] {
                bytes copy = original;
                tessmold::reducecolours(copy);
            });
            Magick::Image lib;
            std::vector<double> quants;
            for (int run = 0; run < 3; ++run) {
                lib = decoded;
                lib.modifyImage();  // a copy of its own, made before the clock starts
                quants.push_back(medianms(1, [&] { libraryquantize(lib); }));
            }
            std::sort(quants.begin(), quants.end());
            double quant = quants[1];
            outcome o = compare(original, ours.rgba), l = compare(original, rgbaof(lib));
            double goal = std::max(quant / 10, 3 * decode);
            bool met = load <= goal && o.crossed == 0 && o.error <= l.error;
            allmet = allmet && met;
            std::printf("%-10s %6.1f | %7.1f %6.1f %6.2f %6zu %6zu | %7.1f %6.2f %6zu %6zu | %5.1f %s\n", name, decode,
                        load, reduce, o.error, o.colours, o.crossed, quant, l.error, l.colours, l.crossed, goal,
                        met ? "yes" : "NO");
        }
    } catch (const std::exception& e) {
        std::printf("failed: %s\n", e.what());
        fs::remove_all(dir);
        return 1;
    }
    fs::remove_all(dir);
    std::printf("met: load+reduce within the time goal, no solidity change, error at most the library's\n");
    return allmet ? 0 : 2;
}
