// The model's bounding box: mainfunc builds its grids over the box only, and its files must be
// the files that whole grids give.
#include "core_fixtures.hpp"

#include <random>

using namespace coretest;
using namespace tessmold;

namespace {

class box : public scratch {};

// The conversion over whole grids of w1 x height x w1 cells, from the stages: the reference.
// Returns the file's bytes, or "" when no cell is solid; `found` gets the voxels' box in grid
// axes.
std::string wholegrids(const std::string& pic, int w1, int d1, bool removehide, modelbox& found)
{
    conversion cv;
    cv.widthverge = d1;
    cv.removehide = removehide;
    picture p = imgload(pic);
    cv.table = getpalette(p);
    const int h = p.height;
    view front{&p, 0, w1, h}, right{&p, w1, w1, h}, rear{&p, 2 * w1, p.width - 2 * w1, h};
    grid gi = img3di(cv, front, w1, h, w1), gj = img3dj(cv, right, w1, h, w1), gk = img3dk(cv, rear, w1, h, w1);
    grid carved = check3dijk(cv, check3dij(cv, gi, gj, w1, h, w1), gk, w1, h, w1);
    voxlist l = voxmake(cv, carved, w1, h, w1);
    if (l.vtx.empty()) return "";
    found.x0 = l.minx, found.x1 = l.maxx;
    found.y0 = h - 1 - l.maxz, found.y1 = h - 1 - l.minz;
    found.z0 = w1 - 1 - l.maxy, found.z1 = w1 - 1 - l.miny;
    std::vector<voxel> vtx = minusmin(l.vtx, l.minx, l.miny, l.minz);
    tessmold::bytelist b = joined(voxbytes(cv, l.maxx - l.minx + 1, l.maxy - l.miny + 1, l.maxz - l.minz + 1, vtx));
    return {b.begin(), b.end()};
}

// Many small random pictures, sparse and dense, with every verge width that matters and with
// and without removehide: mainfunc's file is byte for byte the whole grids' file, and
// modelbounds finds exactly the box of the voxels.
TEST_F(box, cutGridsGiveTheWholeGridsFile)
{
    const colour solids[] = {{200, 0, 0, 255}, {0, 0, 200, 255}, {0, 150, 0, 32}};
    const colour faints[] = {{9, 9, 9, 31}, {0, 0, 0, 0}};
    const double densities[] = {0.15, 0.5, 0.85, 1.0};
    const int verges[] = {-1, 0, 1, 2, 3, 9};
    std::mt19937 rng(2024);
    int converted = 0, cutinx = 0, cutinyz = 0;
    for (int n = 0; n < 400; ++n) {
        const int w1 = 1 + rng() % 7, h = 1 + rng() % 9, width = 3 * w1 + rng() % 3;
        const int d1 = verges[rng() % 6];
        const bool rm = rng() % 2;
        double density[3];
        for (double& d : density) d = densities[rng() % 4];
        std::vector<colour> px;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < width; ++x) {
                bool solid = std::uniform_real_distribution<>(0, 1)(rng) < density[std::min(x / w1, 2)];
                px.push_back(solid ? solids[rng() % 3] : faints[rng() % 2]);
            }
        SCOPED_TRACE("case " + std::to_string(n) + ": w1 " + std::to_string(w1) + " height " + std::to_string(h) +
                     " d1 " + std::to_string(d1) + " removehide " + std::to_string(rm));
        writepng(path("p.png"), width, h, px);
        modelbox expect;
        const std::string reference = wholegrids(path("p.png"), w1, d1, rm, expect);

        picture p = imgload(path("p.png"));
        conversion cv;
        view front{&p, 0, w1, h}, right{&p, w1, w1, h}, rear{&p, 2 * w1, p.width - 2 * w1, h};
        modelbox got = modelbounds(cv, front, right, rear);
        if (reference.empty()) {
            EXPECT_TRUE(got.empty());
            EXPECT_THROW(mainfunc(path("p.png"), path("p.vox"), w1, d1, rm), error);
            continue;
        }
        EXPECT_EQ((std::array{got.x0, got.x1, got.y0, got.y1, got.z0, got.z1}),
                  (std::array{expect.x0, expect.x1, expect.y0, expect.y1, expect.z0, expect.z1}));
        ASSERT_EQ(got.beyond.size(), static_cast<size_t>(got.ylen()));
        mainfunc(path("p.png"), path("p.vox"), w1, d1, rm);
        ASSERT_EQ(readbytes(path("p.vox")), reference);
        ++converted;
        cutinx += got.xlen() < w1;
        cutinyz += got.ylen() < h || got.zlen() < w1;
    }
    // The cases cover what they are meant to: cuts along every axis, and failures.
    EXPECT_GT(converted, 200);
    EXPECT_GT(cutinx, 50);
    EXPECT_GT(cutinyz, 50);
}

// The box is in grid axes: x from the front view's right edge (the rear view's left edge),
// y down the rows, z across the right view. Solid means alpha above 31, as in the carving.
TEST_F(box, boundsOfAHandDrawnPicture)
{
    // Rows from the top, front | right | rear in picture columns: 'x' solid, 'f' alpha 31.
    const std::vector<std::string> rows{
        "xxxxx|.xx..|..xx.",  // grid x 2, 3 kept at z 1, 2; the front reaches beyond on both sides
        "....x|xxxxx|.x...",  // the front's grid x 0 and the rear's x 1 never meet: no cell
        ".x..x|....x|...x.",  // grid x 3 at z 4; the front's x 0 lies before the box
        "fffff|xxxxx|xxxxx",  // a faint front keeps nothing
    };
    std::vector<colour> px;
    for (const std::string& row : rows)
        for (char c : row)
            if (c != '|') px.push_back(c == 'x' ? colour{255, 0, 0, 255} : c == 'f' ? colour{255, 0, 0, 31} : colour{});
    writepng(path("p.png"), 15, 4, px);
    picture p = imgload(path("p.png"));
    conversion cv;
    modelbox b = modelbounds(cv, view{&p, 0, 5, 4}, view{&p, 5, 5, 4}, view{&p, 10, 5, 4});
    EXPECT_EQ((std::array{b.x0, b.x1, b.y0, b.y1, b.z0, b.z1}), (std::array{2, 3, 0, 2, 1, 4}));
    // Per row of the box: the front's solid cells left of x 2, and its last one when right of x 3.
    ASSERT_EQ(b.beyond.size(), 3u);
    EXPECT_EQ((std::array{b.beyond[0].keptbefore, b.beyond[0].lastafter}), (std::array{2, 2}));
    EXPECT_EQ((std::array{b.beyond[1].keptbefore, b.beyond[1].lastafter}), (std::array{1, -1}));
    EXPECT_EQ((std::array{b.beyond[2].keptbefore, b.beyond[2].lastafter}), (std::array{1, -1}));

    // Only the faint row: nothing can be kept.
    picture f = p;
    f.height = 1;
    f.rgba.erase(f.rgba.begin(), f.rgba.begin() + 3 * 15 * 4);
    EXPECT_TRUE(modelbounds(cv, view{&f, 0, 5, 1}, view{&f, 5, 5, 1}, view{&f, 10, 5, 1}).empty());
}

}  // namespace
