// Reading picture files and decoding them, raster formats only, within bounds.
#include "core_fixtures.hpp"
#include "files.hpp"
#include "picture.hpp"
#include "picturefixtures.hpp"

#include <chrono>
#include <cstdlib>

#ifdef __linux__
#include <sys/inotify.h>
#include <unistd.h>
#endif

using namespace coretest;
using tessmold::decodergba;
using tessmold::pingpicture;
using tessmold::readfile;

namespace {

class picturefile : public scratch {};

// The message decodergba fails with on `bytes`; a failure of the test when it decodes them.
std::string decodeerror(const std::string& bytes)
{
    try {
        decodergba(bytes);
    } catch (const tessmold::error& e) {
        return e.what();
    }
    ADD_FAILURE() << "decoded";
    return "";
}

// Every raster format named on the allow-list decodes from its content alone.
TEST_F(picturefile, decodesRasterFormatsFromContent)
{
    Magick::Image src(Magick::Geometry(5, 3), Magick::Color("red"));
    for (const std::string fmt : {"PNG", "JPEG", "GIF", "BMP", "TIFF", "WEBP", "PPM", "PGM", "PAM", "TGA", "ICO"}) {
        SCOPED_TRACE(fmt);
        Magick::Image copy = src;
        copy.magick(fmt);
        Magick::Blob blob;
        copy.write(&blob);
        std::string bytes(static_cast<const char*>(blob.data()), blob.length());
        tessmold::picture got;
        ASSERT_NO_THROW(got = decodergba(bytes));
        EXPECT_EQ(got.width, 5);
        EXPECT_EQ(got.height, 3);
    }
}

TEST_F(picturefile, namedFormatIsUsed)
{
    Magick::Image icon(Magick::Geometry(16, 16), Magick::Color("blue"));
    icon.magick("ICO");
    Magick::Blob blob;
    icon.write(&blob);
    tessmold::picture got = decodergba(std::string(static_cast<const char*>(blob.data()), blob.length()), "ICO");
    EXPECT_EQ(got.width, 16);
    // A PNG named as something it is not does not decode.
    writepng(path("a.png"), 2, 2, std::vector<colour>(4, colour{1, 2, 3, 255}));
    EXPECT_THROW(decodergba(readfile(path("a.png")), "BMP"), tessmold::error);
}

TEST_F(picturefile, refusesWhatIsNoPicture)
{
    writepng(path("a.png"), 4, 4, std::vector<colour>(16, colour{9, 9, 9, 255}));
    std::string png = readfile(path("a.png"));
    const std::string cases[] = {
        "",                               // empty file
        "hello, this is text\n",          // plain text
        png.substr(0, 20),                // a PNG cut short
        std::string(64, '\0'),            // zeros
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        const std::string what = decodeerror(bytes);
        EXPECT_NE(what.find("not a picture"), std::string::npos) << what;
    }
}

TEST_F(picturefile, unreadableFileFails)
{
    EXPECT_THROW(readfile(path("missing.png")), tessmold::error);
    EXPECT_THROW(readfile(dir.string()), tessmold::error);  // a directory
    writebytes(path("b.bin"), std::string("\x00\x01\x02\xff", 4));
    EXPECT_EQ(readfile(path("b.bin")), std::string("\x00\x01\x02\xff", 4));
}

// "" when the pixels match within `tolerance` per sample, else the first that does not.
std::string mismatch(const tessmold::picture& got, const fixtures::picturecase& c)
{
    for (int i = 0; i < c.width * c.height; ++i)
        for (int k = 0; k < 4; ++k)
            if (std::abs(got.rgba[i * 4 + k] - c.pixels[i][k]) > c.tolerance) {
                const std::uint8_t* g = &got.rgba[i * 4];
                return "pixel " + std::to_string(i) + ": got " + std::to_string(g[0]) + " " + std::to_string(g[1]) +
                       " " + std::to_string(g[2]) + " " + std::to_string(g[3]) + ", stored " +
                       std::to_string(c.pixels[i][0]) + " " + std::to_string(c.pixels[i][1]) + " " +
                       std::to_string(c.pixels[i][2]) + " " + std::to_string(c.pixels[i][3]);
            }
    return "";
}

// The conversion reads every format and layout as stored: top row first, RGB samples as they
// are whatever gamma the file declares, grey, palette and CMYK as RGB. (A picture of so few
// colours is its own colour reduction.) The header tells the same size.
TEST_F(picturefile, decodesThePixelsAsStored)
{
    for (const fixtures::picturecase& c : fixtures::picturecases()) {
        SCOPED_TRACE(c.name);
        writebytes(path("p"), c.bytes);
        tessmold::picture got;
        ASSERT_NO_THROW(got = tessmold::imgload(path("p")));
        ASSERT_EQ(got.width, c.width);
        ASSERT_EQ(got.height, c.height);
        EXPECT_EQ(mismatch(got, c), "");
        const tessmold::picturesize header = pingpicture(c.bytes);
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.height, c.height);
    }
}

// A picture cut short fails to convert, whichever format; a JPEG's decoder goes on with grey
// rows and only warns, which counts as damage too.
TEST_F(picturefile, damagedPicturesFail)
{
    const std::vector<fixtures::rgba> noise = fixtures::noise(40, 40);
    for (const std::string fmt : {"JPEG", "PNG", "GIF", "BMP", "TIFF", "TGA", "WEBP", "ICO", "PPM"}) {
        SCOPED_TRACE(fmt);
        Magick::Image image = fixtures::magickimage(40, 40, noise);
        if (fmt == "WEBP") image.defineValue("webp", "lossless", "true");
        const std::string whole = fixtures::bytesof(image, fmt);
        writebytes(path("whole"), whole);
        ASSERT_NO_THROW(tessmold::imgload(path("whole")));
        writebytes(path("cut"), whole.substr(0, whole.size() * 6 / 10));
        try {
            tessmold::imgload(path("cut"));
            ADD_FAILURE() << "converted";
        } catch (const tessmold::error& e) {
            if (fmt == "JPEG") {
                EXPECT_NE(std::string(e.what()).find("damaged"), std::string::npos) << e.what();
            }
        }
    }
}

// A message the user can read: no program name before it, no place in the library after it.
void expectplain(const std::string& message)
{
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(message.find('`'), std::string::npos) << message;
    EXPECT_EQ(message.find(" @ "), std::string::npos) << message;
    EXPECT_EQ(message.find(MagickCore::GetClientName() + std::string(":")), std::string::npos) << message;
}

double secondssince(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// A header of a huge picture is refused before any pixel is decoded, at once, with a message
// the user can read. Up to the library's common side limit its size is still told.
TEST_F(picturefile, hugeHeadersFailFastAndPlainly)
{
    for (std::uint32_t n : {16000u, 60000u}) {
        for (const auto& [fmt, bytes] : fixtures::hugeheaders(n)) {
            SCOPED_TRACE(fmt + " of " + std::to_string(n) + " x " + std::to_string(n));
            const auto start = std::chrono::steady_clock::now();
            const std::string what = decodeerror(bytes);
            expectplain(what);
            if (n == 16000) {
                EXPECT_NE(what.find("too large"), std::string::npos) << what;
            }
            EXPECT_LT(secondssince(start), 1.0);
            if (n == 16000) {
                const tessmold::picturesize size = pingpicture(bytes);
                EXPECT_EQ(size.width, 16000);
                EXPECT_EQ(size.height, 16000);
            }
        }
    }
}

// 16 megapixels decode, every row of them; one row or column more is refused by its header.
TEST_F(picturefile, decodesUpToSixteenMegapixels)
{
    std::string png;
    {
        // Released before decoding: the library's memory limit counts every picture it holds.
        Magick::Image image(Magick::Geometry(4096, 4096), Magick::Color("red"));
        image.pixelColor(4095, 4095, Magick::Color("blue"));
        png = fixtures::bytesof(image, "PNG24");
    }
    const tessmold::picture pic = decodergba(png);
    ASSERT_EQ(pic.width, 4096);
    ASSERT_EQ(pic.height, 4096);
    EXPECT_EQ(tessmold::tocol(pic.pixel(0, 0)), (colour{255, 0, 0, 255}));
    EXPECT_EQ(tessmold::tocol(pic.pixel(4095, 4094)), (colour{255, 0, 0, 255}));
    EXPECT_EQ(tessmold::tocol(pic.pixel(4095, 4095)), (colour{0, 0, 255, 255}));

    using namespace fixtures;
    const std::pair<std::string, std::string> larger[] = {
        {"PNG 4097 x 4096", pngheaderonly(4097, 4096)}, {"PNG 4096 x 4097", pngheaderonly(4096, 4097)},
        {"TGA 16001 x 1", tgaheaderonly(16001, 1)}};  // within the area, a side too long
    for (const auto& [name, header] : larger) {
        SCOPED_TRACE(name);
        const std::string what = decodeerror(header);
        EXPECT_NE(what.find("too large"), std::string::npos) << what;
    }
}

// Text and other metadata are not decoded: no chunk that claims 2 GiB, nor any that
// inflate to gigabytes, costs time or memory, in a PNG or in an icon holding one.
TEST_F(picturefile, metadataIsNotDecoded)
{
    for (const fixtures::bomb& b : fixtures::metadatabombs()) {
        SCOPED_TRACE(b.name);
        const auto start = std::chrono::steady_clock::now();
        if (b.decodes) {
            tessmold::picture pic;
            ASSERT_NO_THROW(pic = decodergba(b.bytes));
            ASSERT_EQ(pic.width * pic.height, 1);
            EXPECT_EQ(tessmold::tocol(pic.pixel(0, 0)), (colour{0x10, 0x20, 0x30, 0x40}));
        } else {
            EXPECT_THROW(decodergba(b.bytes), tessmold::error);
        }
        EXPECT_LT(secondssince(start), 1.0);
    }
}

#ifdef __linux__
// Counts how often a file is opened or read while it is watched.
struct filewatch {
    int fd;
    explicit filewatch(const std::string& path) : fd(inotify_init1(IN_NONBLOCK))
    {
        inotify_add_watch(fd, path.c_str(), IN_OPEN | IN_ACCESS);
    }
    ~filewatch() { close(fd); }
    bool touched()
    {
        char buf[4096];
        return read(fd, buf, sizeof buf) > 0;
    }
};

// Scripts and vector formats that make the library open other files are refused before any
// coder runs: the referenced file is never opened and no file is written.
TEST_F(picturefile, refusedFormatsReadAndWriteNoOtherFile)
{
    writepng(path("secret.png"), 2, 2, std::vector<colour>(4, colour{0, 255, 0, 255}));
    const std::string secret = path("secret.png"), written = path("written.png");
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                            "width=\"4\" height=\"4\"><image xlink:href=\"" + secret +
                            "\" width=\"4\" height=\"4\"/></svg>";
    const std::string mvg = "push graphic-context\nviewbox 0 0 4 4\nimage over 0,0 4,4 \"" + secret +
                            "\"\npop graphic-context\n";
    const std::string msl = "<?xml version=\"1.0\"?>\n<image>\n<read filename=\"" + secret +
                            "\"/>\n<write filename=\"" + written + "\"/>\n</image>\n";
    const std::string txt = "# ImageMagick pixel enumeration: 1,1,255,srgba\n0,0: (0,0,0,1)\n";
    struct refusal {
        std::string bytes, format;
    };
    const refusal cases[] = {{svg, ""}, {svg, "SVG"}, {mvg, ""}, {mvg, "MVG"}, {msl, ""},
                             {msl, "MSL"}, {txt, ""}, {txt, "TXT"}, {"@" + secret, ""}};

    // Unguarded, the library follows the SVG's reference: the watch can see that. The link to
    // the SVG that it makes and leaves in its temporary directory goes to the scratch directory.
    bool observable = false;
    {
        filewatch w(secret);
        MagickCore::ExceptionInfo* ex = MagickCore::AcquireExceptionInfo();
        MagickCore::SetImageRegistry(MagickCore::StringRegistryType, "temporary-path", dir.c_str(), ex);
        try {
            Magick::Image im;
            im.read(Magick::Blob(svg.data(), svg.size()));
        } catch (const Magick::Exception&) {
        }
        MagickCore::DeleteImageRegistry("temporary-path");
        MagickCore::DestroyExceptionInfo(ex);
        observable = w.touched();
    }
    for (const refusal& r : cases) {
        SCOPED_TRACE(r.format + ": " + r.bytes.substr(0, 30));
        filewatch w(secret);
        EXPECT_THROW(decodergba(r.bytes, r.format), tessmold::error);
        if (observable) {
            EXPECT_FALSE(w.touched());
        }
        EXPECT_FALSE(fs::exists(written));
    }
}
#endif

}  // namespace
