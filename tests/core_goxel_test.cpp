// Files from the conversion opened in a real voxel editor (goxel), which lists what it read.
#include "core_fixtures.hpp"

#include <cstdlib>
#include <map>
#include <sstream>

using namespace coretest;
using namespace tessmold;

namespace {

using place = std::array<int, 3>;
using rgb = std::array<int, 3>;

// Positions moved so that each axis starts at 0 (the editor centres the model).
std::map<place, rgb> fromorigin(const std::map<place, rgb>& m)
{
    place low{INT32_MAX, INT32_MAX, INT32_MAX};
    for (const auto& [p, c] : m)
        for (int i = 0; i < 3; ++i) low[i] = std::min(low[i], p[i]);
    std::map<place, rgb> out;
    for (const auto& [p, c] : m) out[{p[0] - low[0], p[1] - low[1], p[2] - low[2]}] = c;
    return out;
}

class goxel : public scratch {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY for the voxel editor";
        scratch::SetUp();
    }
    // What the editor makes of the file: voxel positions and colours.
    std::map<place, rgb> opened(const std::string& vox)
    {
        const std::string txt = vox + ".txt", log = vox + ".log";
        std::string cmd = "timeout 120 goxel '" + vox + "' -e '" + txt + "' >'" + log + "' 2>&1";
        int rc = std::system(cmd.c_str());
        EXPECT_EQ(rc, 0) << readbytes(log);
        std::map<place, rgb> m;
        std::istringstream in(readbytes(txt));
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream f(line);
            place p;
            std::string hex;
            f >> p[0] >> p[1] >> p[2] >> hex;
            unsigned long v = std::stoul(hex, nullptr, 16);
            m[p] = {static_cast<int>(v >> 16 & 255), static_cast<int>(v >> 8 & 255), static_cast<int>(v & 255)};
        }
        return fromorigin(m);
    }
};

// The editor sees the cube the three views describe: right view's colour at both x ends,
// rear view's at the far end in depth, front view's elsewhere.
TEST_F(goxel, opensTheCube)
{
    writeviews(path("cube.png"), 3, 3, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255});
    mainfunc(path("cube.png"), path("cube.vox"), 3, 1, false);
    std::map<place, rgb> expect;
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            for (int z = 0; z < 3; ++z)
                expect[{x, y, z}] = y == 0 ? rgb{0, 0, 255} : x != 1 ? rgb{0, 255, 0} : rgb{255, 0, 0};
    EXPECT_EQ(opened(path("cube.vox")), expect);
}

// An uneven model, hollowed: every voxel of the file, at its place and in its palette colour.
TEST_F(goxel, opensAnUnevenHollowModel)
{
    const int w1 = 6, h = 7;
    std::vector<colour> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 3 * w1; ++x) {
            int c = x % w1;
            bool solid = x < w1 ? c <= y : x < 2 * w1 ? c >= y / 2 : (c + y) % 5 != 0;
            const colour shade{static_cast<std::uint8_t>(40 * (x / w1) + c * 10), static_cast<std::uint8_t>(y * 30), 80, 255};
            px.push_back(solid ? shade : colour{0, 0, 0, 0});
        }
    writepng(path("m.png"), 3 * w1, h, px);
    mainfunc(path("m.png"), path("m.vox"), w1, 2, true);
    voxfile v = parsevox(readbytes(path("m.vox")));
    std::map<place, rgb> expect;
    for (const auto& vx : v.voxels) {
        const colour& c = v.palette.at(vx[3] - 1);
        expect[{vx[0], vx[1], vx[2]}] = {c[0], c[1], c[2]};
    }
    ASSERT_GT(expect.size(), 20u);
    EXPECT_EQ(opened(path("m.vox")), fromorigin(expect));
}

}  // namespace
