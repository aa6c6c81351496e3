// The preview's arithmetic and the drop data, without a display.
#include "preview.hpp"

#include <Magick++.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

// Checks the preview's numbers without opening a window: the scaled size, the sampled pixels, the
// guide line positions and the path taken from drop data. The expected sizes and positions are
// truncated results of double arithmetic, so regrouping a formula can move a value by one.
// Sampling is compared byte for byte with Magick's own sample, and the remaining tests use fixed
// tables.
struct fitcase {
    int width, height, sw, sh;
};

TEST(previewfit, scalesToFitKeepingTheDoubleProductsTruncated)
{
    // The sizes fit a box of 800 by 400. For 765 x 255 the width decides: 255 * 800 / 765 is
    // 266.67, cut to 266. For 97 x 10 the scaled width lands just below 800 and becomes 799.
    const fitcase cases[] = {
        {765, 255, 800, 266}, {765, 1, 800, 1},   {300, 100, 800, 266}, {97, 10, 799, 82},
        {200, 100, 800, 400}, {194, 97, 799, 399}, {97, 97, 399, 399},   {10, 10, 400, 400},
        {1, 255, 1, 400},     {2, 1, 800, 400},    {161, 10, 799, 49},   {742, 10, 799, 10},
        {10, 161, 24, 399},   {10, 199, 20, 399},  {1, 1, 400, 400},     {3, 1, 800, 266},
    };
    for (const fitcase& c : cases) {
        const gui::fitsize got = gui::previewfit(c.width, c.height);
        EXPECT_EQ(got.sw, c.sw) << c.width << " x " << c.height;
        EXPECT_EQ(got.sh, c.sh) << c.width << " x " << c.height;
    }
}

TEST(samplergba, picksThePixelsMagickSamplePicks)
{
    Magick::InitializeMagick(nullptr);
    const fitcase cases[] = {
        {765, 255, 800, 266}, {97, 10, 799, 82}, {1, 255, 1, 400}, {3, 1, 800, 266},
        {10, 10, 400, 400},   {194, 97, 799, 399}, {161, 10, 799, 49}, {300, 300, 7, 5},
    };
    // The seed runs on from one case to the next, so reordering the cases changes their pixels but
    // a run stays repeatable.
    std::uint32_t seed = 7;
    for (const fitcase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::vector<unsigned char> rgba(static_cast<size_t>(c.width) * c.height * 4);
        for (unsigned char& b : rgba) {
            // Unsigned arithmetic wraps modulo 2^32 by definition. From 7 the first step gives
            // 1025555898, whose top byte is 61.
            seed = seed * 1664525u + 1013904223u;
            b = static_cast<unsigned char>(seed >> 24);
        }
        Magick::Image picture(c.width, c.height, "RGBA", Magick::CharPixel, rgba.data());
        Magick::Geometry size(c.sw, c.sh);
        // Makes Magick take the size exactly; otherwise it keeps the proportions, and 300 x 300
        // asked for as 7 x 5 would come out 5 x 5.
        size.aspect(true);
        picture.sample(size);
        // Magick writes into this buffer, so it must already have room for four bytes per target
        // pixel.
        std::vector<unsigned char> expected(static_cast<size_t>(c.sw) * c.sh * 4);
        picture.write(0, 0, c.sw, c.sh, "RGBA", Magick::CharPixel, expected.data());
        EXPECT_TRUE(gui::samplergba(rgba, c.width, c.height, c.sw, c.sh) == expected);
    }
}

struct linecase {
    long long w1;
    int width, sw;
    long long blue, green;
};

TEST(guidelines, fallWhereTheDoubleArithmeticPutsThem)
{
    // Blue is sw * (w1 / width) truncated, minus 1; green uses 1.0 - w1 / width instead. For 100
    // of 300 on 800 that is 266 - 1 = 265 and 533 - 1 = 532.
    const linecase cases[] = {
        {100, 300, 800, 265, 532},   // one third
        {0, 300, 800, -1, 799},      // left of the picture, on its last column
        {300, 300, 800, 799, -1},    // the whole width
        {301, 300, 800, 801, -3},    // -2.67 truncates toward zero
        {-10, 300, 800, -27, 825},   // negative: blue left, green right of the picture
        {23, 40, 800, 458, 339},     // 800 * (23 / 40) lands just below 460
        {4, 5, 800, 639, 158},       // 1.0 - 0.8 lands just below 0.2
        {255, 765, 800, 265, 532},   // the widest picture, three views of 255
        {1, 1, 400, 399, -1},
    };
    for (const linecase& c : cases) {
        const std::optional<gui::linexs> got = gui::guidelines(c.w1, c.width, c.sw);
        // Must stop the test when there is no value, because the next lines dereference it.
        ASSERT_TRUE(got) << c.w1 << " / " << c.width;
        EXPECT_EQ(got->blue, c.blue) << c.w1 << " / " << c.width;
        EXPECT_EQ(got->green, c.green) << c.w1 << " / " << c.width;
    }
}

TEST(guidelines, giveNoPositionBeyondLongLong)
{
    // Each of these would truncate a double outside long long, or step below its least value.
    EXPECT_FALSE(gui::guidelines(LLONG_MAX, 765, 800));
    EXPECT_FALSE(gui::guidelines(LLONG_MIN, 765, 800));
    EXPECT_FALSE(gui::guidelines(LLONG_MAX, 1, 1));  // exactly 2^63
    EXPECT_FALSE(gui::guidelines(LLONG_MIN, 1, 1));  // exactly -2^63, then - 1
    EXPECT_FALSE(gui::guidelines(10, 0, 800));       // no picture width to divide by
}

TEST(guidelines, reachFarButRepresentablePositions)
{
    // 2^62 is exact in double and leaves room for the final step of -1 at both ends.
    const std::optional<gui::linexs> got = gui::guidelines(1LL << 62, 1, 1);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->blue, (1LL << 62) - 1);
    EXPECT_EQ(got->green, -(1LL << 62) - 1);  // 1.0 - 2^62 rounds to -2^62 in double
}

TEST(droppath, unwrapsOneListedPathAndKeepsAnythingElseWhole)
{
    // Data that is a Tcl list of one element yields that element, with braces and escapes
    // resolved. Inside braces, backslashes stay literal, as the C:\pics case shows.
    const std::pair<std::string, std::string> cases[] = {
        {"/tmp/a.png", "/tmp/a.png"},
        {"{/home/u/my pic.png}", "/home/u/my pic.png"},
        {"/home/u/b\\{race.png", "/home/u/b{race.png"},
        {"{/home/u/b{r}ace.png}", "/home/u/b{r}ace.png"},
        {"C:/pics/a.png", "C:/pics/a.png"},
        {"{C:\\pics\\a b.png}", "C:\\pics\\a b.png"},
        {"/tmp/a.png /tmp/b.png", "/tmp/a.png /tmp/b.png"},      // two files: whole
        {"{/tmp/a b.png} /tmp/c.png", "{/tmp/a b.png} /tmp/c.png"},
        {"{/tmp/unbalanced", "{/tmp/unbalanced"},                // no list: whole
        {"", ""},
    };
    for (const auto& [data, path] : cases) EXPECT_EQ(gui::droppath(data), path) << data;
}

}  // namespace
