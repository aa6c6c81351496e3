// mainfunc from picture file to VOX file.
#include "core_fixtures.hpp"

#include <climits>
#include <map>
#include <set>

using namespace coretest;
using namespace tessmold;

namespace {

class pipeline : public scratch {
protected:
    // Runs mainfunc expecting a failure whose message holds `what`; the former output file
    // must be untouched and nothing else written.
    void expectfailure(const std::string& pic, int w1, int d1, const std::string& what)
    {
        const std::string out = path("out.vox"), former = "former content";
        writebytes(out, former);
        auto before = listing();
        try {
            mainfunc(pic, out, w1, d1, false);
            ADD_FAILURE() << "converted";
        } catch (const error& e) {
            EXPECT_NE(std::string(e.what()).find(what), std::string::npos) << e.what();
        }
        EXPECT_EQ(readbytes(out), former);
        EXPECT_EQ(listing(), before);
    }
};

const colour red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};

std::map<std::array<int, 3>, colour> coloured(const voxfile& v)
{
    std::map<std::array<int, 3>, colour> m;
    for (const auto& vx : v.voxels) m[{vx[0], vx[1], vx[2]}] = v.palette.at(vx[3] - 1);
    return m;
}

// A 3 x 3 x 3 cube: the right view colours both x ends, the rear view the far end in depth
// (low VOX y), the front view the rest; with removehide only the centre goes.
TEST_F(pipeline, cubeFromThreeViews)
{
    writeviews(path("cube.png"), 3, 3, red, green, blue);
    for (bool rm : {false, true}) {
        SCOPED_TRACE(rm);
        EXPECT_EQ(mainfunc(path("cube.png"), path("cube.vox"), 3, 1, rm), path("cube.vox"));
        voxfile v = parsevox(readbytes(path("cube.vox")));
        EXPECT_EQ((std::array{v.sizex, v.sizey, v.sizez}), (std::array{3u, 3u, 3u}));
        auto m = coloured(v);
        EXPECT_EQ(m.size(), rm ? 26u : 27u);
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 3; ++y)
                for (int z = 0; z < 3; ++z) {
                    if (rm && x == 1 && y == 1 && z == 1) continue;
                    colour expect = y == 0 ? blue : x != 1 ? green : red;
                    EXPECT_EQ(m[(std::array{x, y, z})], expect) << x << y << z;
                }
        EXPECT_EQ(v.palette[0], red);
        EXPECT_EQ(v.palette[1], green);
        EXPECT_EQ(v.palette[2], blue);
        EXPECT_EQ(v.palette[3], (colour{0, 0, 0, 0}));
    }
}

// Carving: a voxel stays only where all three silhouettes are solid. Front view: an L shape;
// right view: the top row only half deep; rear view: everything.
TEST_F(pipeline, silhouettesIntersect)
{
    const colour o{0, 0, 0, 0};
    // Rows from the top; each row: front (2 columns), right (2), rear (2).
    writepng(path("s.png"), 6, 2, {red, o, red, o, red, red,  //
                                    red, red, red, red, red, red});
    mainfunc(path("s.png"), path("s.vox"), 2, 0, false);
    voxfile v = parsevox(readbytes(path("s.vox")));
    // Top layer (z 1): front solid at its left column, which is grid x 1; right view solid at
    // depth 0 only, which is VOX y 1. Bottom layer (z 0): all four.
    std::set<std::array<int, 3>> got;
    for (const auto& vx : v.voxels) got.insert({vx[0], vx[1], vx[2]});
    EXPECT_EQ(got, (std::set<std::array<int, 3>>{{1, 1, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}));
    EXPECT_EQ((std::array{v.sizex, v.sizey, v.sizez}), (std::array{2u, 2u, 2u}));
}

TEST_F(pipeline, splitRuleWidths)
{
    const int w1 = 4;
    struct widthcase {
        int picwidth, frontwidth;
        const char* what;  // nullptr: converts
    };
    const widthcase cases[] = {
        {3 * w1, w1, nullptr},
        {3 * w1 - 1, w1, "narrower than three front widths"},
        {w1 + 1, w1, "narrower than three front widths"},
        {w1, w1, "narrower than three front widths"},
        {3 * w1, 0, "front width below 1"},
        {3 * w1, -5, "front width below 1"},
        {3 * w1, INT_MIN, "front width below 1"},
        {3 * w1, INT_MAX, "narrower than three front widths"},
    };
    for (const widthcase& c : cases) {
        SCOPED_TRACE(std::to_string(c.picwidth) + " / " + std::to_string(c.frontwidth));
        writepng(path("p.png"), c.picwidth, 2, std::vector<colour>(2 * c.picwidth, red));
        if (c.what) {
            expectfailure(path("p.png"), c.frontwidth, 1, c.what);
        } else {
            mainfunc(path("p.png"), path("ok.vox"), c.frontwidth, 1, false);
            voxfile v = parsevox(readbytes(path("ok.vox")));
            EXPECT_EQ((std::array{v.sizex, v.sizey, v.sizez}), (std::array{4u, 4u, 2u}));
            EXPECT_EQ(v.voxels.size(), 32u);
        }
    }
}

// Columns past three front widths add no voxel, but their colour is in the palette.
TEST_F(pipeline, widerPictureConvertsAndPalettesItsExtraColour)
{
    const colour extra{1, 2, 3, 255};
    std::vector<colour> px;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x) px.push_back(x < 6 ? red : extra);
    writepng(path("w.png"), 8, 2, px);
    mainfunc(path("w.png"), path("w.vox"), 2, 1, false);
    voxfile v = parsevox(readbytes(path("w.vox")));
    EXPECT_EQ(v.voxels.size(), 8u);
    EXPECT_EQ(v.palette[1], extra);
    for (const auto& vx : v.voxels) EXPECT_EQ(vx[3], 1);
}

TEST_F(pipeline, failuresLeaveTheDiskAsItWas)
{
    const colour faint{255, 0, 0, 31};
    writeviews(path("faint.png"), 2, 2, faint, faint, faint);
    expectfailure(path("faint.png"), 2, 1, "no solid voxel");
    writeviews(path("tall.png"), 1, 257, red, red, red);
    expectfailure(path("tall.png"), 1, 1, "over 256 voxels");
    expectfailure(path("missing.png"), 1, 1, "cannot open");
    writebytes(path("text.png"), "not a picture at all");
    expectfailure(path("text.png"), 1, 1, "not a picture");
    writebytes(path("vector.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"3\" height=\"1\"/>");
    expectfailure(path("vector.svg"), 1, 1, "refused");
    writeviews(path("ok.png"), 1, 1, red, red, red);
    EXPECT_THROW(mainfunc(path("ok.png"), path("nodir/out.vox"), 1, 1, false), error);
    EXPECT_FALSE(fs::exists(dir / "nodir"));
}

TEST_F(pipeline, tallestModelFits)
{
    writeviews(path("t.png"), 1, 256, red, red, red);
    mainfunc(path("t.png"), path("t.vox"), 1, 1, false);
    voxfile v = parsevox(readbytes(path("t.vox")));
    EXPECT_EQ(v.sizez, 256u);
    EXPECT_EQ(v.voxels.front()[2], 255);
}

// A small model high up in a tall picture: its coordinates before the shift are far above 255.
TEST_F(pipeline, smallModelHighInATallPicture)
{
    const colour o{0, 0, 0, 0};
    std::vector<colour> px;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 6; ++x) px.push_back(y < 10 || (x % 2 == 1 && y < 20) ? red : o);
    writepng(path("t.png"), 6, 600, px);
    mainfunc(path("t.png"), path("t.vox"), 2, 1, false);
    voxfile v = parsevox(readbytes(path("t.vox")));
    // Front and right views solid in their right column below row 10, which is grid x 0 and
    // depth 1; the rear's right column is grid x 1. So rows 10..19 carve to nothing.
    EXPECT_EQ((std::array{v.sizex, v.sizey, v.sizez}), (std::array{2u, 2u, 10u}));
    ASSERT_EQ(v.voxels.size(), 40u);
    EXPECT_EQ(v.voxels.front(), (std::array{0, 1, 9, 1}));
    EXPECT_EQ(v.voxels.back(), (std::array{1, 0, 0, 1}));
}

// Verge width: 0 and negative give the same file; removehide changes the voxels, not the sizes.
TEST_F(pipeline, vergeWidthAndRemovehide)
{
    writeviews(path("c.png"), 5, 5, red, green, blue);
    auto convert = [&](int d1, bool rm) {
        mainfunc(path("c.png"), path("c.vox"), 5, d1, rm);
        return readbytes(path("c.vox"));
    };
    EXPECT_EQ(convert(0, false), convert(-3, false));
    EXPECT_NE(convert(0, false), convert(1, false));
    EXPECT_EQ(convert(INT_MAX, false), convert(5, false));
    voxfile all = parsevox(convert(1, false)), kept = parsevox(convert(1, true));
    EXPECT_EQ(all.voxels.size(), 125u);
    EXPECT_EQ(kept.voxels.size(), 98u);
    EXPECT_EQ((std::array{all.sizex, all.sizey, all.sizez}), (std::array{kept.sizex, kept.sizey, kept.sizez}));
    // Verge 0: every voxel red.
    for (const auto& vx : parsevox(convert(0, false)).voxels) EXPECT_EQ(vx[3], 1);
}

TEST_F(pipeline, sameRequestSameBytesAndPathAsGiven)
{
    std::vector<colour> px;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x)
            px.push_back({static_cast<std::uint8_t>(x * 20), static_cast<std::uint8_t>(y * 40), 99,
                          static_cast<std::uint8_t>((x + y) % 3 ? 255 : 20)});
    writepng(path("r.png"), 12, 6, px);
    EXPECT_EQ(mainfunc(path("r.png"), path("one"), 4, 1, true), path("one"));
    EXPECT_THROW(mainfunc(path("r.png"), path("two"), 5, 1, true), error);  // a failed call between
    mainfunc(path("r.png"), path("two"), 4, 1, true);
    EXPECT_EQ(readbytes(path("one")), readbytes(path("two")));
}

}  // namespace
