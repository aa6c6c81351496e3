// picture.cpp: reading a file whole and decoding it as a raster picture, nothing else.
#include "picture.hpp"

#include "tessmold.hpp"

#include <cctype>
#include <memory>
#include <set>

namespace tessmold {

namespace {

// Formats whose coders only decode pixels from the bytes given; every other coder
// (scripts, vector formats, text, lists of files, URLs, delegates) is refused.
const std::set<std::string> rasterformats = {
    "PNG",  "JPEG", "JPG", "GIF", "GIF87", "BMP", "BMP2", "BMP3", "TIFF", "TIF", "TIFF64",
    "WEBP", "ICO",  "CUR", "TGA", "ICB",   "VDA", "VST",  "PNM",  "PBM", "PGM", "PPM", "PAM",
};

void startmagick()
{
    static const bool started = [] {
        Magick::InitializeMagick(nullptr);
        return true;
    }();
    (void)started;
}

std::string upper(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The format ImageMagick's magic tables find in the content, or "" when none matches.
// The blob is attached to the ImageInfo and its file name left empty, so no file is opened.
std::string magicformat(const std::string& bytes)
{
    std::unique_ptr<MagickCore::ImageInfo, decltype(&MagickCore::DestroyImageInfo)> info(
        MagickCore::AcquireImageInfo(), MagickCore::DestroyImageInfo);
    std::unique_ptr<MagickCore::ExceptionInfo, decltype(&MagickCore::DestroyExceptionInfo)> ex(
        MagickCore::AcquireExceptionInfo(), MagickCore::DestroyExceptionInfo);
    MagickCore::SetImageInfoBlob(info.get(), bytes.data(), bytes.size());
    MagickCore::SetImageInfo(info.get(), 0, ex.get());
    return upper(info->magick);
}

unsigned byteat(const std::string& b, size_t i) { return static_cast<unsigned char>(b[i]); }

// ICO and TGA carry no magic that ImageMagick 6 knows; recognise their headers here.
std::string headerformat(const std::string& b)
{
    if (b.size() >= 6 && byteat(b, 0) == 0 && byteat(b, 1) == 0 &&
        (byteat(b, 2) == 1 || byteat(b, 2) == 2) && byteat(b, 3) == 0 &&
        (byteat(b, 4) | byteat(b, 5)) != 0)
        return byteat(b, 2) == 1 ? "ICO" : "CUR";
    if (b.size() >= 18) {
        unsigned maptype = byteat(b, 1), imagetype = byteat(b, 2), depth = byteat(b, 16);
        unsigned width = byteat(b, 12) | byteat(b, 13) << 8, height = byteat(b, 14) | byteat(b, 15) << 8;
        bool knowntype = imagetype == 1 || imagetype == 2 || imagetype == 3 || imagetype == 9 ||
                         imagetype == 10 || imagetype == 11;
        bool knowndepth = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
        if (maptype <= 1 && knowntype && knowndepth && width > 0 && height > 0) return "TGA";
    }
    return "";
}

}  // namespace

Magick::Image decodepicture(const std::string& bytes, const std::string& format)
{
    startmagick();
    if (bytes.empty()) throw error("not a picture: the file is empty");
    std::string fmt = upper(format);
    if (fmt.empty()) fmt = magicformat(bytes);
    if (fmt.empty()) fmt = headerformat(bytes);
    if (fmt.empty()) throw error("not a picture: no picture format recognised in the file");
    if (!rasterformats.count(fmt)) throw error("picture format refused: " + fmt);

    Magick::Image image;
    try {
        image.quiet(true);  // warnings are no failure; errors still throw
        image.subRange(1);  // the first frame is the picture; later ones are never decoded
        // Naming the format makes ImageMagick run that coder and no other.
        image.magick(fmt);
        image.read(Magick::Blob(bytes.data(), bytes.size()));
    } catch (const Magick::Exception& e) {
        throw error(std::string("not a picture: ") + e.what());
    }
    if (!image.isValid() || image.columns() == 0 || image.rows() == 0)
        throw error("not a picture: nothing could be decoded");
    return image;
}

}  // namespace tessmold
