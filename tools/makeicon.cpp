// makeicon: draws the window icon (a cube of voxels in a kelp bed under water, 255 x 256
// pixels), packs it as an ICO file of one opaque 32-bit image and writes front/kelpoicon.cpp,
// which holds that file as base64 text. The build does not run it; run it by hand when the
// picture is to change, and commit the file it writes.
//
//   build/tools/makeicon front/kelpoicon.cpp [icon.ico]
//
// The optional second path also receives the ICO file itself, to look at.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int width = 255;  // one column short of 256: the icon is meant to be 255 x 256
constexpr int height = 256;
constexpr int samples = 4;  // per pixel and direction, for smooth edges

struct rgb {
    double r, g, b;
};

rgb mix(rgb a, rgb b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

rgb scale(rgb a, double f) { return {a.r * f, a.g * f, a.b * f}; }

double clamp01(double t) { return std::clamp(t, 0.0, 1.0); }

// --- the scene, in pixel coordinates, y downwards ---

constexpr double pi = 3.14159265358979323846;
constexpr double sandtop = 192;  // where the sea floor starts, on average

double sandline(double x) { return sandtop + 4 * std::sin(x * 0.045) + 2 * std::sin(x * 0.13 + 1); }

// Deep teal at the top fading to night blue, with faint slanted light shafts.
rgb water(double x, double y)
{
    const rgb top{40, 150, 170}, bottom{12, 40, 85};
    rgb c = mix(top, bottom, clamp01(y / sandtop));
    double shaft = std::sin((x + 0.45 * y) * 0.06) * std::sin((x + 0.45 * y) * 0.023 + 2);
    if (shaft > 0.55) c = mix(c, rgb{120, 210, 215}, (shaft - 0.55) * 0.35 * (1 - y / height));
    return c;
}

rgb sand(double x, double y)
{
    const rgb light{214, 190, 140}, dark{160, 130, 90};
    double ripple = 0.5 + 0.5 * std::sin(x * 0.21 + y * 0.9 + std::sin(x * 0.05) * 3);
    return mix(dark, light, 0.55 + 0.3 * ripple - 0.25 * clamp01((y - sandtop) / 40));
}

// One kelp stalk: a wavy ribbon from the sea floor upwards, thinner towards its tip, with
// leaf blades on alternate sides. Returns true and the colour when (x, y) lies on it.
struct kelp {
    double root, tip, sway, phase, thick;
    rgb colour;
};

double kelpcentre(const kelp& k, double y)
{
    double up = (sandtop + 6 - y) / (sandtop + 6 - k.tip);  // 0 at the floor, 1 at the tip
    return k.root + k.sway * up * std::sin(y * 0.045 + k.phase);
}

bool onkelp(const kelp& k, double x, double y, rgb& out)
{
    if (y < k.tip || y > sandline(x)) return false;  // the floor hides the stalk's foot
    double up = (sandtop + 6 - y) / (sandtop + 6 - k.tip);
    double cx = kelpcentre(k, y);
    double half = k.thick * (1 - 0.6 * up) / 2;
    double d = std::abs(x - cx);
    if (d <= half) {
        out = scale(k.colour, 0.8 + 0.35 * (1 - d / half));  // rounded: lighter down the middle
        return true;
    }
    // Blades every 26 pixels, leaning up and away from the stalk, left and right in turn.
    for (int i = 0;; ++i) {
        double by = sandtop - 20 - 26.0 * i;
        if (by < k.tip + 10) break;
        double side = (i % 2 == 0) ? 1 : -1;
        double bx = kelpcentre(k, by) + side * 9;
        double ax = (x - bx) * side, ay = y - (by - 7);
        // an ellipse 26 long and 8 wide, tilted about 34 degrees upwards
        double c = std::cos(-0.6), s = std::sin(-0.6);
        double u = ax * c - ay * s, v = ax * s + ay * c;
        double e = (u * u) / (13.0 * 13.0) + (v * v) / (4.0 * 4.0);
        if (e <= 1) {
            out = scale(k.colour, 0.75 + 0.3 * (1 - e));
            return true;
        }
    }
    return false;
}

const std::array<kelp, 5> backkelp{{
    {28, 40, 10, 0.3, 9, {60, 120, 60}},
    {70, 80, 8, 2.0, 8, {70, 125, 55}},
    {186, 30, 12, 4.1, 9, {55, 115, 60}},
    {232, 60, 9, 1.2, 8, {75, 130, 55}},
    {130, 20, 7, 5.0, 7, {50, 105, 65}},
}};

const std::array<kelp, 2> frontkelp{{
    {16, 110, 6, 1.7, 10, {95, 150, 50}},
    {241, 120, 7, 3.3, 10, {100, 155, 45}},
}};

// The cube: 3 x 3 x 3 voxels seen from above one corner (isometric). Its three visible faces
// are rhombi; within each, (u, v) in [0, 1]^2 picks the voxel and the grout between voxels.
constexpr double cubex = 127.5, cubey = 148, cubesize = 66;
const double cos30 = std::sqrt(3.0) / 2;

struct face {
    double ox, oy, ax, ay, bx, by;  // origin and the two edge vectors
    double light;
};

std::array<face, 3> cubefaces()
{
    const double s = cubesize;
    const double topx = cubex, topy = cubey - s;
    return {{
        {topx, topy, s * cos30, s / 2, -s * cos30, s / 2, 1.15},                // top
        {topx - s * cos30, topy + s / 2, s * cos30, s / 2, 0, s, 0.85},        // left
        {cubex, cubey, s * cos30, -s / 2, 0, s, 0.62},                          // right
    }};
}

// Warm sandstone voxels, each a little lighter or darker than its neighbours.
rgb voxelcolour(int f, int i, int j)
{
    const std::array<rgb, 4> tones{{{235, 150, 70}, {220, 120, 60}, {245, 175, 85}, {205, 105, 55}}};
    return tones[(f * 7 + i * 3 + j * 5 + i * j) % tones.size()];
}

bool oncube(double x, double y, rgb& out)
{
    const auto faces = cubefaces();
    for (int f = 0; f < 3; ++f) {
        const face& fc = faces[f];
        double px = x - fc.ox, py = y - fc.oy;
        double det = fc.ax * fc.by - fc.ay * fc.bx;
        double u = (px * fc.by - py * fc.bx) / det;
        double v = (fc.ax * py - fc.ay * px) / det;
        if (u < 0 || u > 1 || v < 0 || v > 1) continue;
        int i = std::min(2, static_cast<int>(u * 3)), j = std::min(2, static_cast<int>(v * 3));
        double du = std::abs(u * 3 - std::round(u * 3)), dv = std::abs(v * 3 - std::round(v * 3));
        rgb c = scale(voxelcolour(f, i, j), fc.light);
        // A soft glow on each voxel's upper-left, dark grout between voxels and on the rim.
        double fu = u * 3 - i, fv = v * 3 - j;
        c = mix(c, rgb{255, 235, 190}, 0.18 * clamp01(1 - (fu + fv)));
        if (std::min(du, dv) < 0.045) c = scale(c, 0.55);
        out = c;
        return true;
    }
    return false;
}

// A few rising bubbles: light rings with a bright fleck.
bool onbubble(double x, double y, rgb under, rgb& out)
{
    struct bubble {
        double x, y, r;
    };
    const std::array<bubble, 5> bubbles{{{200, 45, 7}, {212, 22, 4.5}, {190, 70, 3.5}, {52, 30, 5}, {60, 12, 3}}};
    for (const bubble& b : bubbles) {
        double d = std::hypot(x - b.x, y - b.y);
        if (d > b.r) continue;
        double ring = clamp01((d - (b.r - 1.6)) / 1.6);
        double fleck = std::hypot(x - (b.x - b.r * 0.4), y - (b.y - b.r * 0.4)) < b.r * 0.28 ? 1 : 0;
        out = mix(mix(under, rgb{190, 235, 240}, 0.25), rgb{230, 250, 255}, std::max(ring, fleck));
        return true;
    }
    return false;
}

rgb scene(double x, double y)
{
    rgb c = y >= sandline(x) ? sand(x, y) : water(x, y);
    rgb k;
    for (const kelp& kk : backkelp)
        if (onkelp(kk, x, y, k)) c = mix(c, k, 0.85);
    // The cube's shadow on the floor, then the cube.
    double sx = (x - cubex - 8) / 80, sy = (y - (cubey + cubesize - 4)) / 16;
    if (sx * sx + sy * sy < 1) c = scale(c, 0.7 + 0.3 * (sx * sx + sy * sy));
    if (oncube(x, y, k)) c = k;
    for (const kelp& kk : frontkelp)
        if (onkelp(kk, x, y, k)) c = k;
    if (onbubble(x, y, c, k)) c = k;
    return c;
}

// Rows from the top, 3 bytes (red, green, blue) per pixel.
std::vector<unsigned char> drawicon()
{
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            rgb sum{0, 0, 0};
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    rgb c = scene(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples);
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                }
            sum = scale(sum, 1.0 / (samples * samples));
            unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
            p[0] = static_cast<unsigned char>(std::clamp(std::lround(sum.r), 0L, 255L));
            p[1] = static_cast<unsigned char>(std::clamp(std::lround(sum.g), 0L, 255L));
            p[2] = static_cast<unsigned char>(std::clamp(std::lround(sum.b), 0L, 255L));
        }
    return pixels;
}

// --- the ICO file ---

void put16(std::string& out, unsigned v)
{
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8 & 0xff);
}

void put32(std::string& out, std::uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// One image: directory, bitmap header, BGRA rows from the bottom up, then an all-clear mask.
std::string icofile(const std::vector<unsigned char>& pixels)
{
    const std::uint32_t colourbytes = width * height * 4;
    const std::uint32_t maskrow = (width + 31) / 32 * 4;
    const std::uint32_t imagebytes = 40 + colourbytes + maskrow * height;
    std::string out;
    put16(out, 0);  // reserved
    put16(out, 1);  // icon
    put16(out, 1);  // one image
    out += static_cast<char>(width & 0xff);   // 255
    out += static_cast<char>(height & 0xff);  // 0 means 256
    out += '\0';                              // no colour count
    out += '\0';                              // reserved
    put16(out, 1);                            // planes
    put16(out, 32);                           // bits per pixel
    put32(out, imagebytes);
    put32(out, 22);  // the image follows this 6 + 16 byte directory

    put32(out, 40);
    put32(out, width);
    put32(out, height * 2);  // colour image and mask together
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);  // no compression
    put32(out, colourbytes);
    put32(out, 2834);  // 72 dots per inch
    put32(out, 2834);
    put32(out, 0);  // no colour table
    put32(out, 0);

    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
            out += static_cast<char>(p[2]);
            out += static_cast<char>(p[1]);
            out += static_cast<char>(p[0]);
            out += static_cast<char>(255);
        }
    out.append(static_cast<size_t>(maskrow) * height, '\0');
    return out;
}

std::string tobase64(const std::string& bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
        out += alphabet[n >> 18 & 63];
        out += alphabet[n >> 12 & 63];
        out += i + 1 < bytes.size() ? alphabet[n >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[n & 63] : '=';
    }
    return out;
}

// --- front/kelpoicon.cpp ---

const char* const sourcehead = R"(// kelpoicon.cpp: the window icon as base64 text.
// Written by tools/makeicon (which draws the picture); change that and run it, not this file.
#include "kelpoicon.hpp"

namespace gui {

namespace {

// One short literal per line: some compilers limit the length of a single literal.
const char* const icondatalines[] = {
)";

const char* const sourcetail = R"(};

}  // namespace

std::string geticondata()
{
    std::string icondata;
    icondata.reserve(sizeof icondatalines / sizeof icondatalines[0] * 65);
    for (const char* line : icondatalines) icondata += line;
    return icondata;
}

}  // namespace gui
)";

bool writefile(const char* path, const std::string& content)
{
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: makeicon front/kelpoicon.cpp [icon.ico]\n");
        return 2;
    }
    const std::string ico = icofile(drawicon());
    const std::string text = tobase64(ico);

    std::string source = sourcehead;
    for (size_t i = 0; i < text.size(); i += 64) source += "    \"" + text.substr(i, 64) + "\\n\",\n";
    source += sourcetail;

    if (!writefile(argv[1], source)) {
        std::fprintf(stderr, "makeicon: cannot write %s\n", argv[1]);
        return 1;
    }
    if (argc == 3 && !writefile(argv[2], ico)) {
        std::fprintf(stderr, "makeicon: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%zu bytes of icon, %zu characters of base64 in %zu lines\n", ico.size(),
                text.size() + (text.size() + 63) / 64, (text.size() + 63) / 64);
    return 0;
}
