// pictureset.cpp: drawing the pictures of pictureset.hpp.
#include "pictureset.hpp"

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

namespace pictureset {

namespace {

// A colour with components 0..1, not multiplied by alpha.
struct paint {
    // The defaults make a fresh paint fully transparent black, the starting point for layering and
    // the value of a clear pixel.
    double r = 0, g = 0, b = 0, a = 0;
};

// Clamping comes before scaling, so values outside 0..1 saturate instead of wrapping; 0.5 gives
// 127.5 and rounds to 128.
std::uint8_t byteof(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

// Here i counts pixels, y * w + x, not bytes; the four bytes go in as red, green, blue, alpha.
void put(std::vector<std::uint8_t>& px, size_t i, const paint& p)
{
    px[4 * i] = byteof(p.r), px[4 * i + 1] = byteof(p.g), px[4 * i + 2] = byteof(p.b), px[4 * i + 3] = byteof(p.a);
}

// Source paint with coverage `cover` (0..1) laid over `dst`.
paint over(const paint& dst, paint src, double cover)
{
    src.a *= std::clamp(cover, 0.0, 1.0);
    double a = src.a + dst.a * (1 - src.a);
    // Both layers are clear here, and mix below would divide by zero.
    if (a <= 0) return {};
    // Colours are stored unmultiplied, so each is weighted by its alpha and the sum divided by the
    // result's. Red 1 at alpha 0.5 over red 0 at alpha 0.5 gives alpha 0.75 and red 0.5 / 0.75 =
    // 0.67.
    auto mix = [&](double s, double d) { return (s * src.a + d * dst.a * (1 - src.a)) / a; };
    return {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), a};
}

// Smooth random field 0..1 over the picture: random values on a lattice `cell` pixels apart,
// blended with a cubic step between lattice points.
struct field {
    // Members are initialised in this order, and v takes its size from cols and rows, so they must
    // stay ahead of it.
    int cols, rows;
    double cell;
    std::vector<double> v;
    // The two extra lattice points leave a right and lower neighbour for at() to read: width 100
    // with cell 60 gives 3 columns, and x = 99 reads columns 1 and 2.
    field(int width, int height, double cell_, std::mt19937& rng)
        : cols(static_cast<int>(width / cell_) + 2), rows(static_cast<int>(height / cell_) + 2), cell(cell_),
          v(static_cast<size_t>(cols) * rows)
    {
        std::uniform_real_distribution<double> u(0, 1);
        for (double& x : v) x = u(rng);
    }
    // Expects x in 0..width and y in 0..height of the constructor; there is no bounds check.
    double at(double x, double y) const
    {
        double fx = x / cell, fy = y / cell;
        int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
        double tx = fx - ix, ty = fy - iy;
        // The step is flat at 0 and 1, so neighbouring cells join without a crease; 0.25 becomes
        // 0.156.
        tx = tx * tx * (3 - 2 * tx), ty = ty * ty * (3 - 2 * ty);
        auto g = [&](int cx, int cy) { return v[static_cast<size_t>(cy) * cols + cx]; };
        double top = g(ix, iy) * (1 - tx) + g(ix + 1, iy) * tx;
        double bottom = g(ix, iy + 1) * (1 - tx) + g(ix + 1, iy + 1) * tx;
        return top * (1 - ty) + bottom * ty;
    }
};

// Maps 0..n-1 onto 0..1 with both ends reached; a single row or column gives 0 rather than
// dividing by zero.
double unit(int i, int n) { return n > 1 ? static_cast<double>(i) / (n - 1) : 0; }

void gradient(std::vector<std::uint8_t>& px, int w, int h)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double u = unit(x, w), v = unit(y, h);
            put(px, static_cast<size_t>(y) * w + x, {u, v, std::abs(u - v), (u + v) / 2});
        }
}

void shapes(std::vector<std::uint8_t>& px, int w, int h)
{
    // Scaling by the shorter side keeps discs round. Centres reach 2.5 s across, so the whole list
    // shows only when the picture is nearly three times as wide as high.
    const double s = std::min(w, h);
    // Signed distances (negative inside) in pixels, with a paint each; later ones lie on top.
    struct shape {
        double cx, cy, rx, ry;  // centre and half sizes, in units of s
        bool box, ring;         // a box instead of a disc; a ring 0.08 s wide instead of a disc
        paint p;
    };
    const shape list[] = {
        {0.5, 0.5, 0.4, 0.4, false, false, {0.9, 0.2, 0.1, 1}},
        {1.2, 0.4, 0.3, 0.3, true, false, {0.1, 0.4, 0.9, 1}},
        {1.0, 0.6, 0.3, 0.3, false, false, {0.2, 0.8, 0.3, 0.75}},
        {2.3, 0.5, 0.35, 0.35, false, true, {0.95, 0.85, 0.1, 1}},
        {2.5, 0.3, 0.15, 0.25, true, false, {0.6, 0.1, 0.7, 0.5}},
        {1.7, 0.8, 0.2, 0.12, true, false, {0.1, 0.1, 0.1, 1}},
    };
    const double edge = 3;  // pixels over which an edge blends
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            paint out;
            for (const shape& sh : list) {
                double dx = x + 0.5 - sh.cx * s, dy = y + 0.5 - sh.cy * s, d;
                // Taking the larger axis distance keeps box corners square. The disc formula below
                // is exact when rx equals ry, as for the discs listed.
                if (sh.box)
                    d = std::max(std::abs(dx) - sh.rx * s, std::abs(dy) - sh.ry * s);
                else
                    d = (std::hypot(dx / (sh.rx * s), dy / (sh.ry * s)) - 1) * std::min(sh.rx, sh.ry) * s;
                // Turns the distance to the disc into the distance to a band reaching 0.04 s
                // either side of its outline.
                if (sh.ring) d = std::abs(d) - 0.04 * s;
                // Coverage is 1 at d = -1.5, one half on the outline and 0 at d = 1.5; over()
                // clamps the rest.
                out = over(out, sh.p, 0.5 - d / edge);
            }
            put(px, static_cast<size_t>(y) * w + x, out);
        }
}

void noise(std::vector<std::uint8_t>& px)
{
    // The fixed seed makes each run give the same bytes, alpha included.
    std::mt19937 rng(1);
    for (std::uint8_t& b : px) b = static_cast<std::uint8_t>(rng());
}

void colours256(std::vector<std::uint8_t>& px, int w, int h)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Integer division cuts the picture into 16 x 16 tiles numbered 0..255; at 32 x 32,
            // pixel (31, 31) gives 15 + 240 = 255.
            int k = x * 16 / w + 16 * (y * 16 / h);
            std::uint8_t* p = &px[4 * (static_cast<size_t>(y) * w + x)];
            p[0] = static_cast<std::uint8_t>(k), p[1] = static_cast<std::uint8_t>(k * 97), p[2] = static_cast<std::uint8_t>(k * 53 + 11);
            // Every fourth tile gets a faint alpha of 1..29, the others 32..255, so no tile is
            // fully transparent.
            p[3] = static_cast<std::uint8_t>(k % 4 == 0 ? 1 + k / 9 : 32 + k * 223 / 255);
        }
}

void alpharamp(std::vector<std::uint8_t>& px, int w, int h)
{
    const double pi = std::acos(-1.0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double v = unit(y, h);
            // Colour depends on the row alone and alpha on the column alone, so each colour
            // appears at every alpha step, and keeps its value even at alpha 0.
            put(px, static_cast<size_t>(y) * w + x, {v, 0.5 + 0.4 * std::sin(2 * pi * v), 1 - v, unit(x, w)});
        }
}

void photo(std::vector<std::uint8_t>& px, int w, int h)
{
    std::mt19937 rng(5);
    // The three fields and the grain draw from one generator in turn, so reordering them changes
    // the whole picture.
    const field hue(w, h, 60, rng), light(w, h, 25, rng), rim(w, h, 40, rng);
    std::normal_distribution<double> grain(0, 0.025);
    const double s = std::min(w, h), edge = std::max(2.0, s / 20);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double t = hue.at(x, y), l = 0.35 + 0.6 * light.at(x, y);
            double stripes = 0.05 * std::sin(x * 0.35 + y * 0.12) * std::sin(y * 0.5);
            paint p{l * (0.55 + 0.45 * t) + stripes + grain(rng), l * (0.35 + 0.4 * (1 - t)) + stripes + grain(rng),
                    l * 0.3 * t + grain(rng), 1};
            // An ellipse a wavy rim away from the borders; alpha falls over `edge` pixels.
            double dx = (x + 0.5 - w / 2.0) / (w * 0.45), dy = (y + 0.5 - h / 2.0) / (h * 0.42);
            double d = (std::hypot(dx, dy) - 0.85 - 0.1 * rim.at(x, y)) * s * 0.45;
            p.a = std::clamp(0.5 - d / edge, 0.0, 1.0);
            // Clear pixels lose their colour and become four zero bytes. The grain is drawn before
            // this, so the outline does not shift the random sequence.
            if (p.a == 0) p = {};
            put(px, static_cast<size_t>(y) * w + x, p);
        }
}

}  // namespace

std::vector<std::uint8_t> makepicture(const std::string& name, int width, int height)
{
    // Negative sizes count as 0, and the cast makes the product a size_t, beyond the range of int.
    std::vector<std::uint8_t> px(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0) * 4);
    if (name == "gradient") gradient(px, width, height);
    else if (name == "shapes") shapes(px, width, height);
    else if (name == "noise") noise(px);
    else if (name == "256colours") colours256(px, width, height);
    else if (name == "alpharamp") alpharamp(px, width, height);
    else if (name == "photo") photo(px, width, height);
    else throw std::invalid_argument("no picture named " + name);
    return px;
}

}  // namespace pictureset
