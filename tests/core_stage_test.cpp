// The conversion stages one by one: colour reduction and table, view grids, carving, voxels.
#include "core_fixtures.hpp"

#include <map>
#include <random>
#include <set>

using namespace coretest;
using namespace tessmold;

namespace {

class stages : public scratch {};

const colour red{255, 0, 0, 255}, blue{0, 0, 255, 255}, green{0, 255, 0, 255};
const colour clear{0, 0, 0, 0};

// ---- colour reduction and table ------------------------------------------------------------

TEST_F(stages, tableNumbersColoursInOrderOfFirstAppearance)
{
    // Row 0: clear, red, red, (red with alpha 31); row 1: blue, red, (red with alpha 32), clear.
    const colour red31{255, 0, 0, 31}, red32{255, 0, 0, 32};
    writepng(path("a.png"), 4, 2, {clear, red, red, red31, blue, red, red32, clear});
    picture pic = imgload(path("a.png"));
    conversion cv;
    cv.table = getpalette(pic);
    const std::vector<colour> expected{clear, red, red31, blue, red32};
    EXPECT_EQ(cv.table.colindex, expected);
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(getrgba(cv, k), expected[k - 1]);
        EXPECT_EQ(getcolindex(cv, getrgba(cv, k)), k);
    }
    EXPECT_EQ(geta(cv, 0), 0);
    EXPECT_EQ(getrgba(cv, 0), clear);
    EXPECT_EQ(geta(cv, 3), 31);
    EXPECT_EQ(geta(cv, 5), 32);
    EXPECT_THROW(geta(cv, 6), error);
    EXPECT_THROW(getrgba(cv, 6), error);
    EXPECT_THROW(getcolindex(cv, green), error);
}

TEST_F(stages, onePictureColourGivesOneEntry)
{
    writepng(path("a.png"), 6, 3, std::vector<colour>(18, colour{10, 20, 30, 200}));
    colourtable t = getpalette(imgload(path("a.png")));
    ASSERT_EQ(t.colindex.size(), 1u);
    EXPECT_EQ(t.colindex[0], (colour{10, 20, 30, 200}));
}

// Pixel art: up to 255 colours, faint ones and ones that differ in alpha only included, come
// through the reduction unchanged.
TEST_F(stages, reductionKeepsUpTo255ColoursExactly)
{
    std::mt19937 rng(7);
    std::vector<colour> colours;
    std::set<std::uint32_t> seen;
    auto add = [&](colour c) {
        if (seen.insert(colourkey(c)).second) colours.push_back(c);
    };
    for (int a : {1, 2, 5, 31, 32, 128, 255}) add({200, 100, 50, static_cast<std::uint8_t>(a)});
    add({0, 0, 0, 0});
    for (int i = 0; i < 8; ++i) add({static_cast<std::uint8_t>(60 + i), 60, 60, 255});  // close shades
    while (colours.size() < 255)
        add({static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
             static_cast<std::uint8_t>(1 + rng() % 255)});
    const int w = 40, h = 13;
    std::vector<colour> px;
    for (int i = 0; i < w * h; ++i) px.push_back(colours[(i * 7) % colours.size()]);
    writepng(path("a.png"), w, h, px);
    picture pic = imgload(path("a.png"));
    ASSERT_EQ(pic.width, w);
    ASSERT_EQ(pic.height, h);
    for (int i = 0; i < w * h; ++i) ASSERT_EQ(tocol(&pic.rgba[4 * i]), px[i]) << "pixel " << i;
    EXPECT_EQ(getpalette(pic).colindex.size(), 255u);
}

// Grey pictures with alpha and pictures without alpha become RGBA with their values kept.
TEST_F(stages, greyAndOpaquePicturesKeepTheirValues)
{
    std::vector<std::uint8_t> ga;
    for (int v = 0; v < 64; ++v) {
        ga.push_back(static_cast<std::uint8_t>(v * 4));
        ga.push_back(static_cast<std::uint8_t>(255 - v));
    }
    Magick::Image grey(16, 4, "IA", Magick::CharPixel, ga.data());
    grey.write("PNG:" + path("g.png"));
    picture pic = imgload(path("g.png"));
    for (int v = 0; v < 64; ++v) {
        colour expect{static_cast<std::uint8_t>(v * 4), static_cast<std::uint8_t>(v * 4),
                      static_cast<std::uint8_t>(v * 4), static_cast<std::uint8_t>(255 - v)};
        ASSERT_EQ(tocol(&pic.rgba[4 * v]), expect) << v;
    }
    Magick::Image rgb(Magick::Geometry(3, 2), Magick::Color("#123456"));
    rgb.write("JPEG:" + path("c.jpg"));
    picture jpg = imgload(path("c.jpg"));
    EXPECT_EQ(jpg.rgba[3], 255);  // opaque alpha added
}

// Far more than 255 colours: at most 255 remain, and with no dithering every pixel of one input
// colour gets the same reduced colour, so a flat area stays flat.
TEST_F(stages, reductionOfManyColoursIsUndithered)
{
    const int w = 90, h = 60;
    std::mt19937 rng(3);
    std::vector<colour> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px.push_back(x < 60 ? colour{static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
                                         static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng())}
                                : colour{123, 77, 201, 180});
    writepng(path("a.png"), w, h, px);
    picture pic = imgload(path("a.png"));
    EXPECT_LE(getpalette(pic).colindex.size(), 255u);
    std::map<std::uint32_t, std::uint32_t> mapped;
    for (int i = 0; i < w * h; ++i) {
        auto [it, fresh] = mapped.emplace(colourkey(px[i]), colourkey(tocol(&pic.rgba[4 * i])));
        ASSERT_EQ(it->second, colourkey(tocol(&pic.rgba[4 * i]))) << "pixel " << i << " dithered";
    }
}

// ---- view grids ----------------------------------------------------------------------------

// A 1 x 6 picture with front width 2: indices 1..6 from left to right.
TEST_F(stages, sixPixelPictureGivesTheThreeGrids)
{
    std::vector<colour> px;
    for (int i = 0; i < 6; ++i) px.push_back({static_cast<std::uint8_t>(40 * i), 7, 9, 255});
    writepng(path("a.png"), 6, 1, px);
    picture pic = imgload(path("a.png"));
    conversion cv;
    cv.table = getpalette(pic);
    for (int i = 0; i < 6; ++i) ASSERT_EQ(getcolindex(cv, px[i]), i + 1);
    view front{&pic, 0, 2, 1}, right{&pic, 2, 2, 1}, rear{&pic, 4, 2, 1};
    grid gi = img3di(cv, front, 2, 1, 2), gj = img3dj(cv, right, 2, 1, 2), gk = img3dk(cv, rear, 2, 1, 2);
    for (const grid* g : {&gi, &gj, &gk}) EXPECT_EQ((std::array{g->zlen, g->ylen, g->xlen}), (std::array{2, 1, 2}));
    EXPECT_EQ(cellsof(gi), (std::vector<std::uint8_t>{2, 1, 2, 1}));  // pages 0, 1: row (2, 1)
    EXPECT_EQ(cellsof(gj), (std::vector<std::uint8_t>{3, 3, 4, 4}));  // page 0 (3, 3), page 1 (4, 4)
    EXPECT_EQ(cellsof(gk), (std::vector<std::uint8_t>{5, 6, 5, 6}));  // pages 0, 1: row (5, 6)
}

// The front view is mirrored, the rear view is not; transparent pixels get their index too.
TEST_F(stages, frontIsMirroredRearIsNot)
{
    const int w = 4, h = 3;
    std::vector<colour> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px.push_back(x == 0 ? red : y == 1 && x == 2 ? clear : blue);
    writepng(path("a.png"), w, h, px);
    picture pic = imgload(path("a.png"));
    conversion cv;
    cv.table = getpalette(pic);
    const int r = getcolindex(cv, red), b = getcolindex(cv, blue), c = getcolindex(cv, clear);
    view v{&pic, 0, w, h};
    grid gi = img3di(cv, v, w, h, 5), gk = img3dk(cv, v, w, h, 5);
    for (int z = 0; z < 5; ++z)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int hole = y == 1 ? c : b;
                EXPECT_EQ(gi.at(z, y, x), x == w - 1 ? r : x == 1 ? hole : b);
                EXPECT_EQ(gk.at(z, y, x), x == 0 ? r : x == 2 ? hole : b);
                EXPECT_NE(gi.at(z, y, x), 0);
            }
    // A copy has cells of its own: writing one changes no other cell and nothing in the grid.
    grid copy = gi;
    copy.at(2, 1, 1) = 0;
    std::vector<std::uint8_t> expect = cellsof(gi);
    expect[(2 * h + 1) * w + 1] = 0;
    EXPECT_EQ(cellsof(copy), expect);
    EXPECT_EQ(gi.at(2, 1, 1), c);
}

TEST_F(stages, rearViewNarrowerThanFrontFails)
{
    writepng(path("a.png"), 5, 2, std::vector<colour>(10, red));
    picture pic = imgload(path("a.png"));
    conversion cv;
    cv.table = getpalette(pic);
    EXPECT_THROW(img3dk(cv, view{&pic, 4, 1, 2}, 2, 2, 2), error);
    EXPECT_EQ(img3dk(cv, view{&pic, 3, 2, 2}, 2, 2, 2).size(), 8u);
}

TEST_F(stages, zeroDepthGivesGridWithoutPages)
{
    writepng(path("a.png"), 3, 2, std::vector<colour>(6, red));
    picture pic = imgload(path("a.png"));
    conversion cv;
    cv.table = getpalette(pic);
    EXPECT_EQ(img3di(cv, view{&pic, 0, 3, 2}, 3, 2, 0).zlen, 0);
    EXPECT_EQ(img3dj(cv, view{&pic, 3, 0, 2}, 3, 2, 0).zlen, 0);
}

// ---- carving -------------------------------------------------------------------------------

// Colour indices of the carving fixtures.
enum : std::uint8_t { empty = 1, first = 2, second = 3, faint31 = 4, solid32 = 5 };
conversion carvingcolours(int widthverge)
{
    return withcolours({{0, 0, 0, 0}, {200, 0, 0, 255}, {0, 0, 200, 255}, {9, 9, 9, 31}, {9, 9, 9, 32}},
                       widthverge);
}

// One scan line of ten positions: `kept` marks the positions solid in the first grid; the
// second grid is solid throughout. Expected: '.' 0, 'a' the first grid's colour, 'b' the second's.
struct linecase {
    int pass;       // 1: x scan lines, 2: z scan lines
    int verge;      // widthverge
    std::string kept;
    std::string expect;
};

const linecase linecases[] = {
    {1, 2, "..xx...x.x", "..bb...a.b"},  {1, 3, "..xx...x.x", "..bb...b.b"},
    {1, 1, "..xx...x.x", "..ba...a.b"},  {2, 2, "..xx...x.x", "..aa...a.b"},
    {2, 3, "..xx...x.x", "..aa...b.b"},  {1, 12, "..xx...x.x", "..bb...b.b"},
    {2, 12, "..xx...x.x", "..bb...b.b"}, {1, 0, "..xx...x.x", "..aa...a.a"},
    {2, 0, "..xx...x.x", "..aa...a.a"},  {1, -3, "..xx...x.x", "..aa...a.a"},
    {2, -3, "..xx...x.x", "..aa...a.a"}, {1, 3, "xxxxxxxxxx", "bbbaaaabbb"},
    {2, 3, "xxxxxxxxxx", "aaaaaaabbb"},  {1, 1, "....x.....", "....b....."},
    {2, 1, "....x.....", "....b....."},  {1, 1, "..........", ".........."},
    {2, 1, "..........", ".........."},  {1, 2147483647, "x........x", "b........b"},
    {2, -2147483647 - 1, "x........x", "a........a"},
};

std::string runline(const linecase& c)
{
    conversion cv = carvingcolours(c.verge);
    const bool alongx = c.pass == 1;
    const int xlen = alongx ? 10 : 1, zlen = alongx ? 1 : 10;
    grid a1 = filledgrid(xlen, 1, zlen, empty), a2 = filledgrid(xlen, 1, zlen, second);
    for (int p = 0; p < 10; ++p)
        if (c.kept[p] == 'x') (alongx ? a1.at(0, 0, p) : a1.at(p, 0, 0)) = first;
    grid r = alongx ? check3dij(cv, a1, a2, xlen, 1, zlen) : check3dijk(cv, a1, a2, xlen, 1, zlen);
    std::string got;
    for (int p = 0; p < 10; ++p) {
        int v = alongx ? r.at(0, 0, p) : r.at(p, 0, 0);
        got += v == 0 ? '.' : v == first ? 'a' : v == second ? 'b' : '?';
    }
    return got;
}

TEST(carving, vergesOnTenCellLines)
{
    for (const linecase& c : linecases) {
        SCOPED_TRACE("pass " + std::to_string(c.pass) + " verge " + std::to_string(c.verge) + " " + c.kept);
        EXPECT_EQ(runline(c), c.expect);
    }
}

// Many scan lines in one grid, each with its own pattern, are carved each by itself: in the
// second pass the lines lie side by side in memory.
TEST(carving, linesOfOneGridDoNotMix)
{
    for (int pass : {1, 2}) {
        for (int verge : {1, 2, 3}) {
            std::vector<const linecase*> cs;
            for (const linecase& c : linecases)
                if (c.verge == verge || c.verge == 1) cs.push_back(&c);
            const int n = static_cast<int>(cs.size());
            conversion cv = carvingcolours(verge);
            // Line i: pass 1 at (z, y) = (i % 2, i / 2); pass 2 at (y, x) = (i % 2, i / 2).
            const int xlen = pass == 1 ? 10 : (n + 1) / 2, ylen = 2, zlen = pass == 1 ? (n + 1) / 2 : 10;
            grid a1 = filledgrid(xlen, ylen, zlen, empty), a2 = filledgrid(xlen, ylen, zlen, second);
            auto cell = [&](grid& g, int i, int p) -> std::uint8_t& {
                return pass == 1 ? g.at(i / 2, i % 2, p) : g.at(p, i % 2, i / 2);
            };
            for (int i = 0; i < n; ++i)
                for (int p = 0; p < 10; ++p)
                    if (cs[i]->kept[p] == 'x') cell(a1, i, p) = first;
            grid r = pass == 1 ? check3dij(cv, a1, a2, xlen, ylen, zlen)
                               : check3dijk(cv, a1, a2, xlen, ylen, zlen);
            for (int i = 0; i < n; ++i) {
                linecase alone = *cs[i];
                alone.pass = pass, alone.verge = verge;
                std::string got;
                for (int p = 0; p < 10; ++p) {
                    int v = cell(r, i, p);
                    got += v == 0 ? '.' : v == first ? 'a' : v == second ? 'b' : '?';
                }
                EXPECT_EQ(got, runline(alone)) << "pass " << pass << " verge " << verge << " line " << i;
            }
        }
    }
}

// A cut [a, b) of an x scan line, told what lies beyond its ends, carves each of its cells as
// the whole line does: the verges stay where the whole line puts them, also when the cut
// leaves them out or holds only the middle of the line.
TEST(carving, cutLineCarvesLikeTheWholeLine)
{
    const char* patterns[] = {"..xx...x.x", "xxxxxxxxxx", "x...x....x", "....x.....", ".........."};
    for (const char* kept : patterns) {
        for (int verge : {1, 2, 3, 12, 0}) {
            const std::string whole = runline({1, verge, kept, ""});
            for (int a = 0; a < 10; ++a) {
                for (int b = a + 1; b <= 10; ++b) {
                    SCOPED_TRACE(std::string(kept) + " verge " + std::to_string(verge) + " cut " +
                                 std::to_string(a) + ".." + std::to_string(b));
                    conversion cv = carvingcolours(verge);
                    const int xlen = b - a;
                    grid a1 = filledgrid(xlen, 1, 1, empty), a2 = filledgrid(xlen, 1, 1, second);
                    xbeyond out;
                    for (int p = 0; p < 10; ++p) {
                        if (kept[p] != 'x') continue;
                        if (p < a) ++out.keptbefore;
                        else if (p >= b) out.lastafter = p - a;
                        else a1.at(0, 0, p - a) = first;
                    }
                    const std::vector<xbeyond> beyond{out};
                    grid r = check3dij(cv, a1, a2, xlen, 1, 1, beyond);
                    std::string got;
                    for (int x = 0; x < xlen; ++x) {
                        int v = r.at(0, 0, x);
                        got += v == 0 ? '.' : v == first ? 'a' : v == second ? 'b' : '?';
                    }
                    EXPECT_EQ(got, whole.substr(a, xlen));
                }
            }
        }
    }
}

// Alpha 31 is not solid in either grid, alpha 32 is; inputs are left as they were.
TEST(carving, solidMeansAlphaAbove31InBothGrids)
{
    conversion cv = carvingcolours(0);
    grid a1 = filledgrid(4, 1, 1, first), a2 = filledgrid(4, 1, 1, second);
    a1.at(0, 0, 0) = faint31;
    a2.at(0, 0, 1) = faint31;
    a1.at(0, 0, 2) = solid32;
    a2.at(0, 0, 3) = solid32;
    const auto before1 = cellsof(a1), before2 = cellsof(a2);
    grid r = check3dij(cv, a1, a2, 4, 1, 1);
    EXPECT_EQ(cellsof(r), (std::vector<std::uint8_t>{0, 0, solid32, first}));
    grid r2 = check3dijk(cv, a1, a2, 4, 1, 1);
    EXPECT_EQ(cellsof(r2), (std::vector<std::uint8_t>{0, 0, solid32, first}));
    EXPECT_EQ(cellsof(a1), before1);
    EXPECT_EQ(cellsof(a2), before2);
}

// ---- voxel extraction ----------------------------------------------------------------------

conversion voxelcolours(bool removehide) { return withcolours({{1, 1, 1, 255}, {2, 2, 2, 31}, {3, 3, 3, 32}}, 1, removehide); }

std::vector<std::array<int, 3>> positions(const std::vector<voxel>& vtx)
{
    std::vector<std::array<int, 3>> p;
    for (const voxel& v : vtx) p.push_back({v.x, v.y, v.z});
    return p;
}

TEST(voxels, twoCubeInScanOrder)
{
    for (bool rm : {false, true}) {
        grid g = filledgrid(2, 2, 2, 1);
        voxlist l = voxmake(voxelcolours(rm), g, 2, 2, 2);
        const std::vector<std::array<int, 3>> order{{0, 1, 1}, {1, 1, 1}, {0, 1, 0}, {1, 1, 0},
                                                    {0, 0, 1}, {1, 0, 1}, {0, 0, 0}, {1, 0, 0}};
        EXPECT_EQ(positions(l.vtx), order);
        EXPECT_EQ((std::array{l.minx, l.miny, l.minz, l.maxx, l.maxy, l.maxz}), (std::array{0, 0, 0, 1, 1, 1}));
        EXPECT_EQ(positions(minusmin(l.vtx, l.minx, l.miny, l.minz)), order);
    }
}

TEST(voxels, oneCellMovesToTheOrigin)
{
    grid g = filledgrid(5, 4, 6, 0);
    g.at(2, 1, 3) = 1;
    voxlist l = voxmake(voxelcolours(false), g, 5, 4, 6);
    ASSERT_EQ(l.vtx.size(), 1u);
    EXPECT_EQ(positions(l.vtx)[0], (std::array{3, 3, 2}));
    EXPECT_EQ(l.vtx[0].cid, 1);
    EXPECT_EQ((std::array{l.minx, l.miny, l.minz, l.maxx, l.maxy, l.maxz}), (std::array{3, 3, 2, 3, 3, 2}));
    std::vector<voxel> shifted = minusmin(l.vtx, l.minx, l.miny, l.minz);
    EXPECT_EQ(positions(shifted)[0], (std::array{0, 0, 0}));
    EXPECT_EQ(shifted[0].cid, 1);
    EXPECT_EQ(positions(l.vtx)[0], (std::array{3, 3, 2}));  // the list passed in is unchanged
}

TEST(voxels, hiddenRemovalOnSolidCubes)
{
    struct cubecase {
        int x, y, z;
        size_t all, kept;
    };
    for (const cubecase& c : {cubecase{3, 3, 3, 27, 26}, cubecase{4, 4, 4, 64, 56}, cubecase{5, 5, 5, 125, 98},
                              cubecase{2, 5, 5, 50, 50}, cubecase{5, 2, 5, 50, 50}, cubecase{5, 5, 1, 25, 25}}) {
        SCOPED_TRACE(std::to_string(c.x) + "x" + std::to_string(c.y) + "x" + std::to_string(c.z));
        grid g = filledgrid(c.x, c.y, c.z, 1);
        voxlist all = voxmake(voxelcolours(false), g, c.x, c.y, c.z);
        voxlist kept = voxmake(voxelcolours(true), g, c.x, c.y, c.z);
        EXPECT_EQ(all.vtx.size(), c.all);
        EXPECT_EQ(kept.vtx.size(), c.kept);
        EXPECT_EQ((std::array{all.minx, all.miny, all.minz, all.maxx, all.maxy, all.maxz}),
                  (std::array{kept.minx, kept.miny, kept.minz, kept.maxx, kept.maxy, kept.maxz}));
        for (const voxel& v : kept.vtx)  // every kept voxel lies on the surface
            EXPECT_TRUE(v.x == 0 || v.x == c.x - 1 || v.y == 0 || v.y == c.z - 1 || v.z == 0 || v.z == c.y - 1);
    }
}

// A neighbour of alpha 31 is no solid neighbour and no voxel; one of alpha 32 is both.
TEST(voxels, faintNeighbourUncoversTheCentre)
{
    for (std::uint8_t neighbour : {std::uint8_t{2}, std::uint8_t{3}}) {
        grid g = filledgrid(3, 3, 3, 1);
        g.at(1, 1, 2) = neighbour;
        voxlist l = voxmake(voxelcolours(true), g, 3, 3, 3);
        bool centre = false;
        for (const voxel& v : l.vtx) centre |= v.x == 1 && v.y == 1 && v.z == 1;
        EXPECT_EQ(l.vtx.size(), 26u);  // 26 solid with the centre kept, or 27 less the centre
        EXPECT_EQ(centre, neighbour == 2);
    }
}

// Rows long enough to be judged eight cells at a time, with gaps, faint cells and empty runs:
// the kept voxels are exactly the solid cells on the outer layer or with a face neighbour that
// is not solid.
TEST(voxels, removalOnAnUnevenGrid)
{
    const int xlen = 29, ylen = 9, zlen = 14;
    std::mt19937 rng(11);
    grid g = filledgrid(xlen, ylen, zlen, 0);
    for (int z = 0; z < zlen; ++z)
        for (int y = 0; y < ylen; ++y)
            for (int x = 0; x < xlen; ++x) {
                unsigned r = rng() % 100;
                if (y == 4 && x > 3) r = 99;  // a row empty from x 4 on
                g.at(z, y, x) = r < 80 ? 1 : r < 90 ? 3 : r < 95 ? 2 : 0;
            }
    auto solidat = [&](int z, int y, int x) { return g.at(z, y, x) == 1 || g.at(z, y, x) == 3; };
    std::set<std::array<int, 4>> expect;
    for (int z = 0; z < zlen; ++z)
        for (int y = 0; y < ylen; ++y)
            for (int x = 0; x < xlen; ++x) {
                if (!solidat(z, y, x)) continue;
                bool outer = x == 0 || y == 0 || z == 0 || x == xlen - 1 || y == ylen - 1 || z == zlen - 1;
                if (outer || !solidat(z - 1, y, x) || !solidat(z + 1, y, x) || !solidat(z, y - 1, x) ||
                    !solidat(z, y + 1, x) || !solidat(z, y, x - 1) || !solidat(z, y, x + 1))
                    expect.insert({x, zlen - 1 - z, ylen - 1 - y, g.at(z, y, x)});
            }
    voxlist l = voxmake(voxelcolours(true), g, xlen, ylen, zlen);
    std::set<std::array<int, 4>> got;
    for (const voxel& v : l.vtx) got.insert({v.x, v.y, v.z, v.cid});
    EXPECT_EQ(got.size(), l.vtx.size());
    EXPECT_EQ(got, expect);
    EXPECT_LT(expect.size(), static_cast<size_t>(xlen * ylen * zlen * 8 / 10));  // some were hidden
}

TEST(voxels, emptyGridGivesEmptyList)
{
    grid g = filledgrid(3, 3, 3, 2);  // alpha 31 throughout
    voxlist l = voxmake(voxelcolours(true), g, 3, 3, 3);
    EXPECT_TRUE(l.vtx.empty());
    EXPECT_EQ((std::array{l.minx, l.miny, l.minz, l.maxx, l.maxy, l.maxz}),
              (std::array{99999999, 99999999, 99999999, 0, 0, 0}));
    EXPECT_TRUE(minusmin(l.vtx, l.minx, l.miny, l.minz).empty());
}

}  // namespace
