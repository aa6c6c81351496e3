// The colour reduction on its own: budget, solidity, quality, determinism, single merges.
#include "octree.hpp"
#include "pictureset.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

using tessmold::reducecolours;
using bytes = std::vector<std::uint8_t>;

namespace {

std::uint32_t colourat(const bytes& px, size_t i)
{
    return px[4 * i] | px[4 * i + 1] << 8 | px[4 * i + 2] << 16 | static_cast<std::uint32_t>(px[4 * i + 3]) << 24;
}

size_t colourcount(const bytes& px)
{
    std::set<std::uint32_t> seen;
    for (size_t i = 0; i < px.size() / 4; ++i) seen.insert(colourat(px, i));
    return seen.size();
}

bool solid(std::uint32_t c) { return (c >> 24) > 31; }

// Root mean square distance of (r a, g a, b a, 255 a) / 255 over the pixels, in 8-bit units.
double colourerror(const bytes& before, const bytes& after)
{
    double sum = 0;
    for (size_t i = 0; i + 3 < before.size(); i += 4) {
        double a0 = before[i + 3], a1 = after[i + 3];
        for (int c = 0; c < 3; ++c) sum += std::pow((before[i + c] * a0 - after[i + c] * a1) / 255, 2);
        sum += (a0 - a1) * (a0 - a1);
    }
    return std::sqrt(sum / static_cast<double>(before.size() / 4));
}

// For each colour before, the colour it became; fails the test when one colour became two.
std::map<std::uint32_t, std::uint32_t> mapping(const bytes& before, const bytes& after)
{
    std::map<std::uint32_t, std::uint32_t> m;
    for (size_t i = 0; i < before.size() / 4; ++i) {
        auto [it, fresh] = m.emplace(colourat(before, i), colourat(after, i));
        EXPECT_EQ(it->second, colourat(after, i)) << "pixel " << i << " differs from others of its colour";
    }
    return m;
}

bytes withpixel(bytes px, size_t i, std::uint32_t c)
{
    for (int k = 0; k < 4; ++k) px[4 * i + k] = static_cast<std::uint8_t>(c >> 8 * k);
    return px;
}

struct reductioncase {
    const char* picture;  // name in pictureset
    int width, height;
    double mosterror;  // above what the reduction gives, well below the library's octree (24, 7.4,
                       // 39, 22, 23, 7.3 and 8.1 in the order of the table)
};

class reduction : public ::testing::TestWithParam<reductioncase> {};

// Every picture has far more than 255 colours; the reduction leaves exactly 255, each pixel of
// one colour gets the same one, no pixel changes between solid and not, and the colours stay
// close. The photo at its full size is past the colours that are counted one by one.
TEST_P(reduction, keepsBudgetSolidityAndColours)
{
    const reductioncase& t = GetParam();
    const bytes before = pictureset::makepicture(t.picture, t.width, t.height);
    ASSERT_GT(colourcount(before), 255u);
    bytes after = before;
    reducecolours(after);
    EXPECT_EQ(colourcount(after), 255u);
    mapping(before, after);
    size_t crossed = 0;
    for (size_t i = 0; i < before.size() / 4; ++i) crossed += solid(colourat(before, i)) != solid(colourat(after, i));
    EXPECT_EQ(crossed, 0u);
    EXPECT_LT(colourerror(before, after), t.mosterror);
}

INSTANTIATE_TEST_SUITE_P(pictures, reduction,
                         ::testing::Values(reductioncase{"gradient", 120, 40, 10}, reductioncase{"shapes", 150, 50, 1.5},
                                           reductioncase{"noise", 64, 32, 26}, reductioncase{"256colours", 32, 16, 1},
                                           reductioncase{"alpharamp", 120, 40, 11}, reductioncase{"photo", 150, 50, 6.5},
                                           reductioncase{"photo", 765, 255, 7.5}),
                         [](const auto& info) {
                             return std::string(info.param.picture) + "_" + std::to_string(info.param.width);
                         });

// Exactly 256 colours, four pixels each: one merge. 254 colours stay as they are and the two
// merged ones, of one class, become one colour between them.
TEST(reduction, twoHundredFiftySixColoursMergeOnePair)
{
    const bytes before = pictureset::makepicture("256colours", 32, 32);
    ASSERT_EQ(colourcount(before), 256u);
    bytes after = before;
    reducecolours(after);
    EXPECT_EQ(colourcount(after), 255u);
    std::vector<std::uint32_t> changed;
    std::uint32_t into = 0;
    for (auto [from, to] : mapping(before, after))
        if (from != to) changed.push_back(from), into = to;
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(solid(changed[0]), solid(changed[1]));
    for (int k = 0; k < 4; ++k) {
        auto part = [k](std::uint32_t c) { return c >> 8 * k & 0xFF; };
        EXPECT_GE(part(into), std::min(part(changed[0]), part(changed[1]))) << "channel " << k;
        EXPECT_LE(part(into), std::max(part(changed[0]), part(changed[1]))) << "channel " << k;
    }
}

// A colour alone in its class keeps its own entry, exactly, however cheap a merge across the
// classes would be: here its twin of the other class differs from it in alpha by one.
TEST(reduction, loneColourOfAClassStaysExact)
{
    const bytes noise = pictureset::makepicture("noise", 40, 20);
    std::vector<std::pair<bytes, std::uint32_t>> cases;
    {
        bytes solids = noise;  // all solid but one pixel, its twin beside it
        for (size_t i = 3; i < solids.size(); i += 4) solids[i] = static_cast<std::uint8_t>(32 + solids[i] % 224);
        solids = withpixel(withpixel(solids, 0, 0x1F6496C8), 1, 0x206496C8);
        cases.push_back({solids, 0x1F6496C8});
    }
    {
        bytes faint = noise;  // all non-solid but one pixel, its twin beside it
        for (size_t i = 3; i < faint.size(); i += 4) faint[i] = static_cast<std::uint8_t>(faint[i] % 32);
        faint = withpixel(withpixel(faint, 0, 0x206496C8), 1, 0x1F6496C8);
        cases.push_back({faint, 0x206496C8});
    }
    for (auto& [px, lone] : cases) {
        SCOPED_TRACE(lone);
        ASSERT_GT(colourcount(px), 255u);
        bytes after = px;
        reducecolours(after);
        EXPECT_LE(colourcount(after), 255u);
        EXPECT_EQ(colourat(after, 0), lone);
    }
}

// The same colours give the same result however the pixels are arranged and however often it
// runs: nothing depends on addresses, hash order or which pixel comes first.
TEST(reduction, resultDependsOnTheColoursAlone)
{
    for (auto [w, h] : {std::pair{150, 50}, std::pair{765, 255}}) {
        SCOPED_TRACE(w);
        const bytes before = pictureset::makepicture("photo", w, h);
        bytes once = before, twice = before;
        reducecolours(once);
        reducecolours(twice);
        EXPECT_EQ(once, twice);

        // The pixels shuffled.
        std::vector<size_t> order(before.size() / 4);
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::shuffle(order.begin(), order.end(), std::mt19937(9));
        bytes shuffled(before.size());
        for (size_t i = 0; i < order.size(); ++i)
            std::copy_n(&before[4 * order[i]], 4, &shuffled[4 * i]);
        bytes reshuffled = shuffled;
        reducecolours(reshuffled);
        EXPECT_EQ(mapping(shuffled, reshuffled), mapping(before, once));
    }
}

}  // namespace
