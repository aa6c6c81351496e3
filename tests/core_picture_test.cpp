// Reading picture files and decoding them, raster formats only.
#include "core_fixtures.hpp"
#include "files.hpp"
#include "picture.hpp"

#ifdef __linux__
#include <sys/inotify.h>
#include <unistd.h>
#endif

using namespace coretest;
using tessmold::decodepicture;
using tessmold::readfile;

namespace {

class picturefile : public scratch {};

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
        Magick::Image got;
        ASSERT_NO_THROW(got = decodepicture(bytes));
        EXPECT_EQ(got.columns(), 5u);
        EXPECT_EQ(got.rows(), 3u);
    }
}

TEST_F(picturefile, namedFormatIsUsed)
{
    Magick::Image icon(Magick::Geometry(16, 16), Magick::Color("blue"));
    icon.magick("ICO");
    Magick::Blob blob;
    icon.write(&blob);
    Magick::Image got = decodepicture(std::string(static_cast<const char*>(blob.data()), blob.length()), "ICO");
    EXPECT_EQ(got.columns(), 16u);
    // A PNG named as something it is not does not decode.
    writepng(path("a.png"), 2, 2, std::vector<colour>(4, colour{1, 2, 3, 255}));
    EXPECT_THROW(decodepicture(readfile(path("a.png")), "BMP"), tessmold::error);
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
        try {
            decodepicture(bytes);
            ADD_FAILURE() << "decoded";
        } catch (const tessmold::error& e) {
            EXPECT_NE(std::string(e.what()).find("not a picture"), std::string::npos) << e.what();
        }
    }
}

TEST_F(picturefile, unreadableFileFails)
{
    EXPECT_THROW(readfile(path("missing.png")), tessmold::error);
    EXPECT_THROW(readfile(dir.string()), tessmold::error);  // a directory
    writebytes(path("b.bin"), std::string("\x00\x01\x02\xff", 4));
    EXPECT_EQ(readfile(path("b.bin")), std::string("\x00\x01\x02\xff", 4));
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

    // Unguarded, the library follows the SVG's reference: the watch can see that.
    bool observable = false;
    {
        filewatch w(secret);
        try {
            Magick::Image im;
            im.read(Magick::Blob(svg.data(), svg.size()));
        } catch (const Magick::Exception&) {
        }
        observable = w.touched();
    }
    for (const refusal& r : cases) {
        SCOPED_TRACE(r.format + ": " + r.bytes.substr(0, 30));
        filewatch w(secret);
        EXPECT_THROW(decodepicture(r.bytes, r.format), tessmold::error);
        if (observable) {
            EXPECT_FALSE(w.touched());
        }
        EXPECT_FALSE(fs::exists(written));
    }
}
#endif

}  // namespace
