// Whole numbers in fields and the output name formed from a picture path.
#include "pathtext.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace {

// Feeds literal texts and paths to four functions of gui and compares what they return, with no
// window and no files. Number texts go through wholenumber, which gives an optional so that
// refused text differs from zero. Picture paths are split by dirpart and basename, and joinpath
// puts the two results together again with ".vox" added. Tables hold the ordinary inputs, while
// number limits, path prefixes and the joining slash have tests of their own.
struct numbercase {
    const char* text;
    std::optional<long long> value;
};

TEST(wholenumber, readsTheFormsAUserTypes)
{
    // Blanks around the number are accepted but not between sign and digits: " 12 " gives 12, "+
    // 12" gives no value. Leading zeros do not switch to octal, so "012" is 12.
    const numbercase cases[] = {
        {"12", 12},          {" 12 ", 12},      {"\t12\n", 12},    {"+12", 12},
        {"012", 12},         {"-3", -3},        {"0", 0},          {"-0", 0},
        {"255", 255},        {"256", 256},      {"000000000000000000000000007", 7},
        {"", std::nullopt},  {"   ", std::nullopt}, {"+", std::nullopt}, {"-", std::nullopt},
        {"+ 12", std::nullopt}, {"- 1", std::nullopt}, {"12.0", std::nullopt}, {"0x1F", std::nullopt},
        {"1e2", std::nullopt}, {"abc", std::nullopt}, {"1 2", std::nullopt}, {"++1", std::nullopt},
        {"+-1", std::nullopt}, {"12a", std::nullopt}, {"1,000", std::nullopt},
    };
    for (const numbercase& c : cases) EXPECT_EQ(gui::wholenumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(wholenumber, hugeNumbersSaturateInsteadOfWrapping)
{
    constexpr long long hi = std::numeric_limits<long long>::max();
    constexpr long long lo = std::numeric_limits<long long>::min();
    EXPECT_EQ(gui::wholenumber("9223372036854775807"), hi);
    // One above the maximum must give the maximum itself, so a caller's later range check still
    // sees a huge number.
    EXPECT_EQ(gui::wholenumber("9223372036854775808"), hi);
    EXPECT_EQ(gui::wholenumber("123456789012345678901234567890"), hi);
    EXPECT_EQ(gui::wholenumber("18446744073709551617"), hi);  // would wrap to 1 in 64 bits
    EXPECT_EQ(gui::wholenumber("-9223372036854775808"), lo);
    EXPECT_EQ(gui::wholenumber("-9223372036854775809"), lo);
    EXPECT_EQ(gui::wholenumber("-123456789012345678901234567890"), lo);
    // One below the limit must come back exact, which shows that clamping does not start too
    // early.
    EXPECT_EQ(gui::wholenumber("9223372036854775806"), hi - 1);
}

struct pathcase {
    const char* path;
    const char* dir;
    const char* base;
    // Equals dirpart, joined to basename plus ".vox".
    const char* first;  // the first output candidate
};

TEST(outputpath, directoryBaseNameAndFirstCandidate)
{
    // Only the last extension is dropped: "car.side.png" gives "car.side". A name with nothing but
    // dots before its last dot stays whole, so ".png" becomes ".png.vox".
    const pathcase cases[] = {
        {"C:/pics/car.png", "C:/pics", "car", "C:/pics/car.vox"},
        {"C:\\pics\\car.side.png", "C:\\pics", "car.side", "C:\\pics/car.side.vox"},
        {"C:\\pics\\car", "C:\\pics", "car", "C:\\pics/car.vox"},
        {"C:/pics/.png", "C:/pics", ".png", "C:/pics/.png.vox"},
        {"car.png", "", "car", "car.vox"},
        {"C:/car.png", "C:/", "car", "C:/car.vox"},
        {"D:car.png", "D:", "car", "D:car.vox"},
        {"//server/share/car.png", "//server/share/", "car", "//server/share/car.vox"},
        {"\\\\server\\share\\pics\\car.png", "\\\\server\\share\\pics", "car", "\\\\server\\share\\pics/car.vox"},
        {"", "", "", ".vox"},
        {"/home/u/car.png", "/home/u", "car", "/home/u/car.vox"},
        {"/car.png", "/", "car", "/car.vox"},
        {"C:/pics//car.png", "C:/pics", "car", "C:/pics/car.vox"},
        {"C://car.png", "C://", "car", "C://car.vox"},
        {"C:/pics\\sub/car.png", "C:/pics\\sub", "car", "C:/pics\\sub/car.vox"},
        {"C:/pics/car.", "C:/pics", "car", "C:/pics/car.vox"},
        {"C:/pics/..png", "C:/pics", "..png", "C:/pics/..png.vox"},
        {"C:/pics.d/car", "C:/pics.d", "car", "C:/pics.d/car.vox"},
        {"car_1.png", "", "car_1", "car_1.vox"},
        {"car.jpg", "", "car", "car.vox"},
    };
    for (const pathcase& c : cases) {
        EXPECT_EQ(gui::dirpart(c.path), c.dir) << c.path;
        EXPECT_EQ(gui::basename(c.path), c.base) << c.path;
        // The added separator is a forward slash even after a backslash directory: "C:\pics" and
        // "car" give "C:\pics/car.vox".
        EXPECT_EQ(gui::joinpath(gui::dirpart(c.path), gui::basename(c.path) + ".vox"), c.first) << c.path;
    }
}

TEST(dirpart, prefixesAreKeptWhole)
{
    // A share with no name and a server with no share are no prefix: plain separators.
    EXPECT_EQ(gui::dirpart("//server/share"), "//server/share");
    EXPECT_EQ(gui::dirpart("//server/"), "//server");
    EXPECT_EQ(gui::dirpart("//server//x.png"), "//server");
    EXPECT_EQ(gui::dirpart("///x.png"), "///");
    EXPECT_EQ(gui::dirpart("C:"), "C:");
    EXPECT_EQ(gui::dirpart("C:\\"), "C:\\");
    // The whole text is a share prefix here, so no file name is left over.
    EXPECT_EQ(gui::basename("//server/share"), "");
    EXPECT_EQ(gui::basename("D:car.png"), "car");
}

TEST(joinpath, slashOnlyWhereOneIsMissing)
{
    EXPECT_EQ(gui::joinpath("", "a.vox"), "a.vox");
    // A slash after "D:" would name the drive's root instead of its current directory.
    EXPECT_EQ(gui::joinpath("D:", "a.vox"), "D:a.vox");
    EXPECT_EQ(gui::joinpath("C:\\", "a.vox"), "C:\\a.vox");
    EXPECT_EQ(gui::joinpath("/", "a.vox"), "/a.vox");
    EXPECT_EQ(gui::joinpath("C:\\pics", "a_2.vox"), "C:\\pics/a_2.vox");
    EXPECT_EQ(gui::joinpath("//server/share", "a.vox"), "//server/share/a.vox");
}

}  // namespace
