// bench_core: the conversion core on its largest input, stage by stage.
//
//   bench_core [few-on | few-off | many-on | many-off | floor] [nofloor]
//
// A 765 x 255 picture with a front width of 255 carves into a full 255^3 cube. "few" pictures
// hold 255 colours, "many" far more; "on"/"off" is removehide. No case named: all of them.
// First it times the floor: allocating and filling five byte blocks of 255^3, the least any
// conversion of this size costs. The floor's own 83 MB set the peak memory of the process
// unless "nofloor" leaves it out: run one case with "nofloor" under /usr/bin/time -v to see
// the peak memory of that case alone.
#include "tessmold.hpp"

#include <Magick++.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

static const int w1 = 255, width = 3 * w1, height = 255;

static void writepicture(const std::string& path, bool many)
{
    std::vector<std::uint8_t> px(static_cast<size_t>(width) * height * 4);
    std::mt19937 rng(1);
    for (size_t i = 0; i < px.size(); i += 4) {
        size_t p = i / 4;
        if (many) {
            px[i] = static_cast<std::uint8_t>(rng()), px[i + 1] = static_cast<std::uint8_t>(rng());
            px[i + 2] = static_cast<std::uint8_t>(rng());
        } else {
            std::uint8_t c = static_cast<std::uint8_t>((p % width / 8 + p / width) % 255);
            px[i] = c, px[i + 1] = static_cast<std::uint8_t>(255 - c), px[i + 2] = static_cast<std::uint8_t>(c * 7);
        }
        px[i + 3] = 255;
    }
    Magick::Image image(width, height, "RGBA", Magick::CharPixel, px.data());
    image.write("PNG32:" + path);
}

static double floorseconds()
{
    const size_t n = static_cast<size_t>(w1) * height * w1;
    auto t0 = clock_type::now();
    std::unique_ptr<std::uint8_t[]> blocks[5];
    for (int i = 0; i < 5; ++i) {
        blocks[i] = std::make_unique_for_overwrite<std::uint8_t[]>(n);
        std::memset(blocks[i].get(), i + 1, n);
    }
    double s = std::chrono::duration<double>(clock_type::now() - t0).count();
    unsigned sum = 0;
    for (int i = 0; i < 5; ++i) sum += blocks[i][n / 2];  // keep the fills
    if (sum != 15) std::printf("floor blocks lost their fill\n");
    return s;
}

static long peakmb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

static void runcase(const std::string& name, const fs::path& dir, double floor)
{
    const bool many = name.starts_with("many"), rm = name.ends_with("on");
    const std::string pic = (dir / (many ? "many.png" : "few.png")).string(), vox = (dir / "out.vox").string();
    if (!fs::exists(pic)) writepicture(pic, many);
    tessmold::stagetimes t;
    tessmold::mainfunc(pic, vox, w1, 1, rm, &t);
    double after = t.palette + t.grids + t.carving + t.extraction + t.shift + t.writing + t.file;
    std::printf("%-8s load+reduce %7.1f ms | palette %5.1f grids %5.1f carving %5.1f extraction %5.1f "
                "shift %5.1f bytes %5.1f file %6.1f | after reduction %6.1f ms",
                name.c_str(), t.load * 1e3, t.palette * 1e3, t.grids * 1e3, t.carving * 1e3, t.extraction * 1e3,
                t.shift * 1e3, t.writing * 1e3, t.file * 1e3, after * 1e3);
    if (floor > 0) std::printf(" = %.2f x floor", after / floor);
    std::printf(" | file %.1f MB | peak RSS %ld MB\n", fs::file_size(vox) / 1e6, peakmb());
}

int main(int argc, char** argv)
{
    Magick::InitializeMagick(nullptr);
    std::vector<std::string> cases{"few-on", "few-off", "many-on", "many-off"};
    std::string only = argc > 1 && std::strcmp(argv[1], "nofloor") != 0 ? argv[1] : "";
    bool nofloor = std::strcmp(argv[argc - 1], "nofloor") == 0;
    fs::path dir = fs::temp_directory_path() / ("bench_core-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    try {
        double floor = nofloor ? 0 : floorseconds();
        if (!nofloor) std::printf("floor: five blocks of 255^3 bytes allocated and filled in %.1f ms\n", floor * 1e3);
        for (const std::string& c : cases)
            if ((only.empty() || only == c) && only != "floor") runcase(c, dir, floor);
    } catch (const std::exception& e) {
        std::printf("failed: %s\n", e.what());
        fs::remove_all(dir);
        return 1;
    }
    fs::remove_all(dir);
    return 0;
}
