// The window icon's base64 text, the ICO file it holds, and the base64 decoder.
#include "base64.hpp"
#include "kelpoicon.hpp"
#include "picture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// --- decodebase64 ---

struct goodcase {
    // Both members are std::string, so the expected bytes can hold NULs and are compared by
    // length.
    std::string text, bytes;
};

TEST(decodebase64, decodesStandardBase64SkippingLineFeeds)
{
    // All 256 byte values make 85 groups of three and one byte over, so the encoded text ends in
    // "==".
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    // The s suffix on the three NULs keeps their length; as a plain literal the string would end
    // at the first NUL and be empty.
    const goodcase cases[] = {
        {"", ""},
        {"Zg==", "f"},
        {"Zm8=", "fo"},
        {"Zm9v", "foo"},
        {"Zm9vYg==", "foob"},
        {"Zm9vYmE=", "fooba"},
        {"Zm9vYmFy", "foobar"},
        {"Zm9v\nYmFy\n", "foobar"},
        {"\n\nZm\n9vYg\n=\n=\n", "foob"},
        {"AAAA", "\0\0\0"s},
        {"+/+/", "\xfb\xff\xbf"},
        // every byte value, encoded by another program
        {"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+P0BB"
         "QkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3BxcnN0dXZ3eHl6e3x9fn+AgYKD"
         "hIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmqq6ytrq+wsbKztLW2t7i5uru8vb6/wMHCw8TF"
         "xsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj5OXm5+jp6uvs7e7v8PHy8/T19vf4+fr7/P3+/w==",
         all},
    };
    for (const goodcase& c : cases) EXPECT_EQ(gui::decodebase64(c.text), c.bytes) << c.text;
}

TEST(decodebase64, refusesWhatIsNoBase64)
{
    const std::string cases[] = {
        "Zg",         // ends inside a group
        "Zg=",        // fill short of the group's end
        "Zm9vY",      // one character of a group
        "Z===",       // fill after one character only
        "====",       // fill alone
        "=Zg=",       // fill first
        "Zm=v",       // a character after the fill
        "Zg==Zg==",   // a group after the one with the fill
        "Zg==\nZ",    // the same over a line break
        "Zm9v!",      // outside the alphabet
        "Zm9 v",      // white space other than a line feed
        "Zm9v\r\n",   // carriage return
        "Zm-_",       // the URL-safe alphabet is another one
        "Zm9v\xc3\xa9",
    };
    // EXPECT_THROW also accepts a type derived from std::runtime_error.
    for (const std::string& text : cases)
        EXPECT_THROW(gui::decodebase64(text), std::runtime_error) << text;
}

// --- the icon text ---

TEST(icondata, isBase64InLinesOfSixtyFourEndingInTheFill)
{
    const std::string text = gui::geticondata();
    // 5612 lines of 64 characters and a line feed: 5612 * 65 = 364780.
    ASSERT_EQ(text.size(), 364780u);
    size_t lines = 0;
    for (size_t start = 0; start < text.size(); ++lines) {
        const size_t end = text.find('\n', start);
        // This must stop the test: with end at npos, start = end + 1 would wrap to 0 and the loop
        // would begin again without end.
        ASSERT_NE(end, std::string::npos) << "the last line lacks its line feed";
        ASSERT_EQ(end - start, 64u) << "line " << lines + 1;
        start = end + 1;
    }
    EXPECT_EQ(lines, 5612u);
    const std::string alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Cuts off the final "==" and line feed, so a fill character anywhere earlier fails the
    // alphabet check.
    const std::string body = text.substr(0, text.size() - 3);
    EXPECT_EQ(body.find_first_not_of(alphabet + "\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 3), "==\n");
}

// Reads two bytes, low byte first. The casts to unsigned char keep bytes from 0x80 up from being
// sign-extended into the upper bits. The caller must make sure that at + 1 is inside the string.
unsigned u16(const std::string& b, size_t at)
{
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

std::uint32_t u32(const std::string& b, size_t at) { return u16(b, at) | std::uint32_t{u16(b, at + 2)} << 16; }

// Colour data begins after the 22 bytes before the image (the "image offset" field below) and its
// 40-byte bitmap header, at byte 62.
constexpr size_t colourstart = 22 + 40;
constexpr size_t colourbytes = 255 * 256 * 4;

TEST(icondata, holdsOneOpaque255By256IconOf32Bits)
{
    const std::string ico = gui::decodebase64(gui::geticondata());
    // Stops on a wrong size because the reads below index without a bounds check. 62 bytes of
    // headers + 261120 of colour + 8192 of mask = 269374.
    ASSERT_EQ(ico.size(), 269374u);

    struct field {
        const char* name;
        size_t at, size;
        std::uint32_t value;
    };
    // The bitmap height is 512 for a 256-row picture because an ICO bitmap counts the colour rows
    // and the mask rows together.
    const field fields[] = {
        {"reserved", 0, 2, 0},           {"type icon", 2, 2, 1},
        {"image count", 4, 2, 1},        {"width byte", 6, 1, 255},
        {"height byte (256)", 7, 1, 0},  {"colour count", 8, 1, 0},
        {"entry reserved", 9, 1, 0},     {"planes", 10, 2, 1},
        {"bits per pixel", 12, 2, 32},   {"image bytes", 14, 4, 269352},
        {"image offset", 18, 4, 22},     {"header size", 22, 4, 40},
        {"bitmap width", 26, 4, 255},    {"bitmap height", 30, 4, 512},
        {"bitmap planes", 34, 2, 1},     {"bitmap bits", 36, 2, 32},
        {"compression", 38, 4, 0},       {"colour bytes", 42, 4, 261120},
        {"x pixels per metre", 46, 4, 2834}, {"y pixels per metre", 50, 4, 2834},
        {"colours used", 54, 4, 0},      {"colours important", 58, 4, 0},
    };
    for (const field& f : fields) {
        // A size other than 1 or 2 is read as four bytes.
        const std::uint32_t got = f.size == 1   ? static_cast<unsigned char>(ico[f.at])
                                  : f.size == 2 ? u16(ico, f.at)
                                                : u32(ico, f.at);
        EXPECT_EQ(got, f.value) << f.name;
    }
    EXPECT_EQ(22 + u32(ico, 14), ico.size()) << "the image runs to the end of the file";

    size_t notopaque = 0;
    std::set<std::uint32_t> colours;
    for (size_t i = colourstart; i < colourstart + colourbytes; i += 4) {
        if (static_cast<unsigned char>(ico[i + 3]) != 255) ++notopaque;
        // The value includes the alpha byte, which adds no extra colours as long as the opacity
        // check holds.
        colours.insert(u32(ico, i));
    }
    EXPECT_EQ(notopaque, 0u);
    EXPECT_GT(colours.size(), 1000u) << "a drawn picture, not a flat fill";

    const std::string mask = ico.substr(colourstart + colourbytes);
    // A mask row has one bit per pixel, padded to a multiple of 32 bits: 255 bits become 32 bytes,
    // times 256 rows is 8192. All zero bits mean that no pixel is masked out.
    ASSERT_EQ(mask.size(), 8192u);
    EXPECT_EQ(mask.find_first_not_of('\0'), std::string::npos);
}

TEST(icondata, decodesAsAnIcoPictureOfTheSamePixels)
{
    const std::string ico = gui::decodebase64(gui::geticondata());
    const tessmold::picture image = tessmold::decodergba(ico, "ICO");
    // The loops below index with the fixed size 255 by 256, so a different size must end the test
    // here.
    ASSERT_EQ(image.width, 255);
    ASSERT_EQ(image.height, 256);
    const std::vector<unsigned char>& rgba = image.rgba;
    // The file stores rows from the bottom up in blue, green, red, alpha.
    size_t differ = 0;
    for (size_t y = 0; y < 256; ++y)
        for (size_t x = 0; x < 255; ++x) {
            const unsigned char* got = &rgba[(y * 255 + x) * 4];
            // Picture row 0 is stored row 255, at 62 + 255 * 255 * 4 = 260162; picture row 255 is
            // at byte 62. Four-byte pixels need no row padding.
            const char* stored = &ico[colourstart + ((255 - y) * 255 + x) * 4];
            const unsigned char want[4] = {static_cast<unsigned char>(stored[2]),
                                           static_cast<unsigned char>(stored[1]),
                                           static_cast<unsigned char>(stored[0]), 255};
            // Counting gives one failure with a total instead of up to 65280 separate ones.
            if (!std::equal(want, want + 4, got)) ++differ;
        }
    EXPECT_EQ(differ, 0u);
}

}  // namespace
