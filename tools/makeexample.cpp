// makeexample: draws examples/house.png, a little gabled house as three views of 16 pixels
// (front, right side, rear) on a transparent background, 48 x 16 pixels.
//
//   build/tools/makeexample examples/house.png
#include <Magick++.h>

#include <array>
#include <cstdio>
#include <vector>

namespace {

constexpr int w1 = 16;
constexpr int height = 16;

using rgba = std::array<unsigned char, 4>;
constexpr rgba none{0, 0, 0, 0};
constexpr rgba wall{225, 200, 150, 255};
constexpr rgba roof{170, 40, 35, 255};
constexpr rgba door{110, 70, 35, 255};
constexpr rgba glass{150, 200, 235, 255};
constexpr rgba chimney{120, 120, 125, 255};

using view = std::array<std::array<rgba, w1>, height>;

void fill(view& v, int x0, int x1, int y0, int y1, rgba c)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) v[y][x] = c;
}

// Seen from the front: walls, a gable with a red rim, a door, two windows, and a chimney on
// the ridge (where the three outlines can carve it without a stray bar along the roof).
view front()
{
    view v{};
    for (auto& row : v) row.fill(none);
    fill(v, 7, 8, 0, 1, chimney);
    for (int y = 2; y <= 7; ++y) {
        const int x0 = 8 - (y - 1), x1 = 7 + (y - 1);  // row 2 spans 7..8, row 7 spans 2..13
        fill(v, x0, x1, y, y, y == 7 ? roof : wall);
        v[y][x0] = v[y][x1] = roof;
        if (y > 2) v[y][x0 + 1] = v[y][x1 - 1] = roof;
    }
    fill(v, 2, 13, 8, 15, wall);
    fill(v, 7, 8, 11, 15, door);
    fill(v, 3, 4, 10, 11, glass);
    fill(v, 11, 12, 10, 11, glass);
    return v;
}

// Seen from the right: the roof slope over the whole depth with overhangs, two windows.
view side()
{
    view v{};
    for (auto& row : v) row.fill(none);
    fill(v, 4, 5, 0, 1, chimney);
    fill(v, 1, 14, 2, 7, roof);
    fill(v, 2, 13, 8, 15, wall);
    fill(v, 4, 5, 10, 12, glass);
    fill(v, 10, 11, 10, 12, glass);
    return v;
}

// Seen from behind: the front's outline mirrored, one window, no door.
view rear()
{
    const view f = front();
    view v{};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < w1; ++x) {
            const rgba& c = f[y][w1 - 1 - x];
            v[y][x] = c[3] == 0 ? none : c == chimney || c == roof ? c : wall;
        }
    fill(v, 7, 8, 10, 11, glass);
    return v;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeexample out.png\n");
        return 2;
    }
    Magick::InitializeMagick(argv[0]);
    const view views[3] = {front(), side(), rear()};
    std::vector<unsigned char> pixels;
    for (int y = 0; y < height; ++y)
        for (const view& v : views)
            for (int x = 0; x < w1; ++x) pixels.insert(pixels.end(), v[y][x].begin(), v[y][x].end());
    try {
        Magick::Image image(3 * w1, height, "RGBA", Magick::CharPixel, pixels.data());
        image.strip();  // no time stamps: the same picture gives the same bytes
        image.defineValue("png", "exclude-chunks", "date,time");
        image.write(std::string("png32:") + argv[1]);
    } catch (const Magick::Exception& e) {
        std::fprintf(stderr, "makeexample: %s\n", e.what());
        return 1;
    }
    return 0;
}
