// The VOX bytes and how they reach the disk.
#include "core_fixtures.hpp"
#include "files.hpp"

using namespace coretest;
using namespace tessmold;

namespace {

// The type letter sets the field width: 'I' gives four bytes, lowest first, so 0x01020304 becomes
// 4, 3, 2, 1, and 'B' gives one byte. A value outside the unsigned range of its field throws
// instead of wrapping, and so does the letter 'X'.
TEST(voxbytes, numbersFitTheirFieldsOrFail)
{
    struct numbercase {
        char t;
        std::int64_t n;
        bytelist bytes;  // empty: must fail
    };
    const numbercase cases[] = {
        {'I', 0, {0, 0, 0, 0}},
        {'I', 150, {150, 0, 0, 0}},
        {'I', 0x01020304, {4, 3, 2, 1}},
        {'I', 4294967295LL, {255, 255, 255, 255}},
        {'I', 4294967296LL, {}},
        {'I', -1, {}},
        {'I', 0 - 99999999 + 1, {}},  // the size of a model without voxels
        {'B', 0, {0}},
        {'B', 255, {255}},
        {'B', 256, {}},
        {'B', -1, {}},
        {'X', 1, {}},
    };
    for (const numbercase& c : cases) {
        SCOPED_TRACE(std::string(1, c.t) + " " + std::to_string(c.n));
        // No successful conversion here gives zero bytes, so an empty list can stand for the
        // expected error.
        if (c.bytes.empty())
            EXPECT_THROW(bytes16(c.t, c.n), error);
        else
            EXPECT_EQ(bytes16(c.t, c.n), c.bytes);
    }
    EXPECT_EQ(tobary('X', 'Y', 'Z', 'I'), (bytelist{'X', 'Y', 'Z', 'I'}));
    // The size 1024 is 4 * 256, hence the bytes 0, 4, 0, 0; the four zero bytes after it are the
    // size of the children.
    EXPECT_EQ(tobary2(1024, 'R', 'G', 'B', 'A'), (bytelist{'R', 'G', 'B', 'A', 0, 4, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(tobary2(12, chunk_size), (bytelist{'S', 'I', 'Z', 'E', 12, 0, 0, 0, 0, 0, 0, 0}));
}

// One voxel: the whole file of 1,100 bytes, field by field.
TEST(voxbytes, oneVoxelFileLayout)
{
    conversion cv = withcolours({{10, 20, 30, 255}, {40, 50, 60, 0}});
    bytelist b = joined(voxbytes(cv, 1, 2, 3, {voxel{7, 8, 9, 2}}));
    // The children size counts all that follows the first 20 bytes: 24 for SIZE, 20 for XYZI and
    // 12 + 1024 for RGBA make 1080, or 0x38 + 4 * 256. The XYZI content of 8 bytes is the voxel
    // count and one voxel of four bytes.
    bytelist expect{'V', 'O', 'X', ' ', 150, 0, 0, 0,  // magic, version
                    'M', 'A', 'I', 'N', 0, 0, 0, 0, 0x38, 4, 0, 0,  // children 1,080
                    'S', 'I', 'Z', 'E', 12, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0,
                    'X', 'Y', 'Z', 'I', 8, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 7, 8, 9, 2,
                    'R', 'G', 'B', 'A', 0, 4, 0, 0, 0, 0, 0, 0, 10, 20, 30, 255, 40, 50, 60, 0};
    expect.resize(1100, 0);  // palette entries 2 to 255 are (0, 0, 0, 0)
    EXPECT_EQ(b, expect);
}

TEST(voxbytes, emptyListGivesHeaderAndPalette)
{
    conversion cv = withcolours({{1, 2, 3, 4}});
    bytelist b = joined(voxbytes(cv, 5, 6, 7, {}));
    // Four bytes less than with one voxel: the XYZI chunk stays, with a count of zero.
    ASSERT_EQ(b.size(), 1096u);
    voxfile v = parsevox(std::string(b.begin(), b.end()));
    EXPECT_TRUE(v.voxels.empty());
    EXPECT_EQ((std::array{v.sizex, v.sizey, v.sizez}), (std::array{5u, 6u, 7u}));
    ASSERT_EQ(v.palette.size(), 256u);
    EXPECT_EQ(v.palette[0], (colour{1, 2, 3, 4}));
    for (int i = 1; i < 256; ++i) EXPECT_EQ(v.palette[i], (colour{0, 0, 0, 0})) << i;
}

// Colour index k sits in palette entry k - 1, so 255 colours fill entries 0 to 254 and the voxel
// with index 255 uses entry 254.
TEST(voxbytes, fullPaletteLeavesLastEntryEmpty)
{
    std::vector<colour> colours;
    for (int i = 0; i < 255; ++i)
        colours.push_back({static_cast<std::uint8_t>(i), 1, 2, static_cast<std::uint8_t>(255 - i)});
    bytelist b = joined(voxbytes(withcolours(colours), 1, 1, 1, {voxel{0, 0, 0, 255}}));
    voxfile v = parsevox(std::string(b.begin(), b.end()));
    ASSERT_EQ(v.palette.size(), 256u);
    for (int i = 0; i < 255; ++i) EXPECT_EQ(v.palette[i], colours[i]);
    EXPECT_EQ(v.palette[255], (colour{0, 0, 0, 0}));
}

// Coordinates are single bytes: 255 is written, a model over 256 along an axis is refused,
// and so is a negative size (a model without voxels).
TEST(voxbytes, sizesMustFitTheBytes)
{
    conversion cv = withcolours({{1, 2, 3, 255}});
    bytelist b = joined(voxbytes(cv, 256, 256, 256, {voxel{255, 254, 253, 1}}));
    // The first voxel starts at byte 60: 8 for magic and version, 12 for the MAIN header, 24 for
    // SIZE, 12 for the XYZI header and 4 for the count.
    EXPECT_EQ(bytelist(b.begin() + 60, b.begin() + 64), (bytelist{255, 254, 253, 1}));
    // The voxel itself fits in its bytes, so the error must come from the size. An empty voxel
    // list gives -99999998, which is 0 - 99999999 + 1.
    for (std::array<std::int64_t, 3> size : {std::array<std::int64_t, 3>{257, 1, 1}, {1, 300, 1}, {1, 1, 257},
                                             {-99999998, 1, 1}, {1, 1, -1}})
        EXPECT_THROW(voxbytes(cv, size[0], size[1], size[2], {voxel{0, 0, 0, 1}}), error);
}

// ---- the file on disk ----------------------------------------------------------------------

class voxfiles : public scratch {};

TEST_F(voxfiles, replacesAnExistingFileWhole)
{
    // The old content is longer than the new, so any bytes left over from it would show up.
    writebytes(path("out.vox"), std::string(5000, 'x'));
    replacefile(path("out.vox"), {bytelist{1, 2}, bytelist{}, bytelist{3}});
    EXPECT_EQ(readbytes(path("out.vox")), std::string("\x01\x02\x03", 3));
    // The listing also proves that no helper file stays behind in the folder.
    EXPECT_EQ(listing(), std::vector<std::string>{"out.vox"});
    replacefile(path("new.vox"), {bytelist{4}});
    EXPECT_EQ(readbytes(path("new.vox")), "\x04");
}

TEST_F(voxfiles, unwritablePlacesFailAndLeaveNothing)
{
    // A missing parent folder is an error and is not created, as the listing at the end confirms.
    EXPECT_THROW(replacefile(path("nodir/out.vox"), {bytelist{1}}), error);
    fs::create_directory(dir / "isdir.vox");
    EXPECT_THROW(replacefile(path("isdir.vox"), {bytelist{1}}), error);
    EXPECT_TRUE(fs::is_directory(dir / "isdir.vox"));
    EXPECT_EQ(listing(), std::vector<std::string>{"isdir.vox"});
}

// Paths come as UTF-8 text, on Windows too: a picture whose name and folder have letters
// beyond ASCII is found and read, and its VOX file is written beside it under the same name,
// also over an existing one.
TEST_F(voxfiles, namesBeyondAsciiAreFoundReadAndWritten)
{
    // In C++20 u8string() yields char8_t, which does not convert to std::string, so the bytes are
    // copied one by one. Calling string() instead would give the native narrow encoding on
    // Windows, which need not be UTF-8.
    const auto utf8 = [](const fs::path& p) {
        const std::u8string s = p.u8string();
        return std::string(s.begin(), s.end());
    };
    writeviews(path("plain.png"), 2, 3, {200, 0, 0, 255}, {0, 200, 0, 255}, {0, 0, 200, 255});
    // This run under a plain ASCII name supplies the reference bytes; the picture is then copied,
    // so only the path differs between the runs.
    tessmold::mainfunc(path("plain.png"), path("plain.vox"), 2, 1, false);
    const fs::path folder = dir / fs::path(u8"Jörg");
    fs::create_directory(folder);
    const fs::path picture = folder / fs::path(u8"häus ü.png");
    const fs::path vox = folder / fs::path(u8"häus ü.vox");
    fs::copy_file(dir / "plain.png", picture);

    EXPECT_TRUE(entryexists(utf8(picture)));
    EXPECT_FALSE(entryexists(utf8(vox)));
    EXPECT_EQ(readfile(utf8(picture)), readbytes(path("plain.png")));
    // The first pass creates the VOX file, the second replaces it.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(tessmold::mainfunc(utf8(picture), utf8(vox), 2, 1, false), utf8(vox));
        EXPECT_TRUE(entryexists(utf8(vox)));
        EXPECT_EQ(readbytes(vox), readbytes(path("plain.vox"))) << "pass " << pass;
    }
    std::vector<fs::path> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    // Directory iteration has no fixed order, so the names are sorted before the comparison;
    // ".png" comes before ".vox".
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<fs::path>{picture.filename(), vox.filename()}));
}

}  // namespace
