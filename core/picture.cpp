// picture.cpp: reading a file whole and decoding it as a raster picture into RGBA, nothing else.
#include "picture.hpp"

#include <Magick++.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string_view>

namespace tessmold {

namespace {

// Formats whose coders only decode pixels from the bytes given; every other coder
// (scripts, vector formats, text, lists of files, URLs, delegates) is refused.
const std::set<std::string> rasterformats = {
    "PNG",  "JPEG", "JPG", "GIF", "GIF87", "BMP", "BMP2", "BMP3", "TIFF", "TIF", "TIFF64",
    "WEBP", "ICO",  "CUR", "TGA", "ICB",   "VDA", "VST",  "PNM",  "PBM", "PGM", "PPM", "PAM",
};

// Formats whose coders hand the rows over in file order and only note the layout in the
// orientation; the others (BMP, ICO ...) turn bottom-up rows round themselves.
const std::set<std::string> orientedformats = {"TGA", "ICB", "VDA", "VST", "TIFF", "TIF", "TIFF64"};

// Pixels in memory only: the library's cache files are left behind by a killed process.
// Width and height are the common policy's values. The memory is what a grey PNG of
// maxpixels takes, whose decoder holds it twice for a moment, at 8 and at 10 bytes a pixel
// (302 MB). A policy can only lower these; one of 256 MiB refuses grey PNGs from about
// 12.5 megapixels on, other pictures still up to maxpixels.
constexpr MagickCore::MagickSizeType memorylimit = 384 << 20;

void setlimits()
{
    using namespace MagickCore;
    SetMagickResourceLimit(WidthResource, maxside);
    SetMagickResourceLimit(HeightResource, maxside);
    // The exact test of the area is checksize's; the library's own, which refuses a picture
    // of exactly its limit, only stands behind it.
    SetMagickResourceLimit(AreaResource, 2 * maxpixels);
    SetMagickResourceLimit(MemoryResource, memorylimit);
    SetMagickResourceLimit(MapResource, 0);
    SetMagickResourceLimit(DiskResource, 0);
    // The library's own time limit counts from the first picture of the process and then ends
    // the process; each decode has a deadline of its own instead (see withintime).
}

void startmagick()
{
    static const bool started = [] {
        Magick::InitializeMagick(nullptr);
        setlimits();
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

std::uint32_t be32(const std::string& b, size_t i)
{
    return byteat(b, i) << 24 | byteat(b, i + 1) << 16 | byteat(b, i + 2) << 8 | byteat(b, i + 3);
}

std::uint32_t le32(const std::string& b, size_t i)
{
    return byteat(b, i) | byteat(b, i + 1) << 8 | byteat(b, i + 2) << 16 | static_cast<std::uint32_t>(byteat(b, i + 3)) << 24;
}

void putle32(std::string& b, size_t i, std::uint64_t v)
{
    for (int k = 0; k < 4; ++k) b[i + k] = static_cast<char>(v >> 8 * k & 0xff);
}

// The PNG with only the chunks its pixels are made of: the critical ones and tRNS. Text,
// profiles, EXIF and every other ancillary chunk are dropped unread, so none is inflated or
// kept, whatever length it declares. A chunk cut short stays cut for the decoder to find, an
// ancillary one is dropped with the rest of the file.
std::string pngpixelsonly(const std::string& b)
{
    static const std::string signature("\x89PNG\r\n\x1a\n", 8);
    if (b.compare(0, 8, signature) != 0) return b;
    std::string out = signature;
    size_t at = 8;
    while (at + 8 <= b.size()) {
        const std::uint64_t end = at + 12 + static_cast<std::uint64_t>(be32(b, at));
        const std::string type = b.substr(at + 4, 4);
        const bool keep = std::isupper(static_cast<unsigned char>(type[0])) || type == "tRNS";
        if (end > b.size()) {
            if (keep) out.append(b, at);
            return out;
        }
        if (keep) out.append(b, at, end - at);
        if (type == "IEND") return out;
        at = end;
    }
    out.append(b, at);
    return out;
}

// The icon with its first entry only, the one decoded, a PNG entry with its pixels only.
// An entry reaching past the end of the file is cut there, for the decoder to find.
std::string icopixelsonly(const std::string& b)
{
    if (b.size() < 22 || (byteat(b, 4) | byteat(b, 5)) == 0) return b;
    const std::uint64_t size = le32(b, 14), offset = le32(b, 18);
    std::string entry = offset < b.size() ? b.substr(offset, size) : std::string();
    entry = pngpixelsonly(entry);
    std::string out = b.substr(0, 22);
    out[4] = 1, out[5] = 0;
    putle32(out, 14, entry.size());
    putle32(out, 18, 22);
    return out + entry;
}

// The bytes to hand to the decoder: `bytes` itself, or `scratch` filled with them less the
// metadata that could be inflated or kept without bound. No decoder of the other formats
// inflates any.
const std::string& pixelsonly(const std::string& bytes, const std::string& fmt, std::string& scratch)
{
    if (fmt == "PNG") return scratch = pngpixelsonly(bytes);
    if (fmt == "ICO" || fmt == "CUR") return scratch = icopixelsonly(bytes);
    return bytes;
}

// The size a WebP file's header gives, read here: the library decodes every pixel of a WebP
// even to tell its size. No value when the header is none that the decoder reads.
std::optional<picturesize> webpsize(const std::string& b)
{
    if (b.size() < 30 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WEBP") != 0) return std::nullopt;
    const std::string chunk = b.substr(12, 4);
    if (chunk == "VP8 " && b.compare(23, 3, "\x9d\x01\x2a") == 0)
        return picturesize{(byteat(b, 26) | byteat(b, 27) << 8) & 0x3fff, (byteat(b, 28) | byteat(b, 29) << 8) & 0x3fff};
    if (chunk == "VP8L" && byteat(b, 20) == 0x2f) {
        const std::uint32_t bits = le32(b, 21);
        return picturesize{(bits & 0x3fff) + 1, (bits >> 14 & 0x3fff) + 1};
    }
    if (chunk == "VP8X")
        return picturesize{(byteat(b, 24) | byteat(b, 25) << 8 | byteat(b, 26) << 16) + 1,
                           (byteat(b, 27) | byteat(b, 28) << 8 | byteat(b, 29) << 16) + 1};
    return std::nullopt;
}

// The raster format to decode `bytes` with: `format` when given, else the one recognised.
std::string rasterformat(const std::string& bytes, const std::string& format)
{
    if (bytes.empty()) throw error("not a picture: the file is empty");
    std::string fmt = upper(format);
    if (fmt.empty()) fmt = magicformat(bytes);
    if (fmt.empty()) fmt = headerformat(bytes);
    if (fmt.empty()) throw error("not a picture: no picture format recognised in the file");
    if (!rasterformats.count(fmt)) throw error("picture format refused: " + fmt);
    return fmt;
}

// The library's reason alone, without the place in its sources after it
// ("reason `file' @ error/x.c/f/12").
std::string plainreason(std::string_view s)
{
    if (size_t at = s.find(" `"); at != std::string_view::npos) s = s.substr(0, at);
    return std::string(s);
}

// The same from a Magick++ exception, whose text starts with the program's name.
std::string plain(const Magick::Exception& e)
{
    std::string_view s = e.what();
    const std::string client = MagickCore::GetClientName() + std::string(": ");
    if (s.substr(0, client.size()) == client) s.remove_prefix(client.size());
    return plainreason(s);
}

// Whether the decoder met damaged data: it calls that a "corrupt image" warning, and reads on.
bool corrupt(MagickCore::ExceptionInfo* ex)
{
    auto* list = static_cast<MagickCore::LinkedListInfo*>(ex->exceptions);
    if (!list) return ex->severity == MagickCore::CorruptImageWarning;
    bool found = false;
    MagickCore::ResetLinkedListIterator(list);
    while (auto* e = static_cast<const MagickCore::ExceptionInfo*>(MagickCore::GetNextValueInLinkedList(list)))
        found = found || e->severity == MagickCore::CorruptImageWarning;
    return found;
}

// Why a picture within our limits may still be too large: the system's policy lowered the
// library's memory.
std::string policynote()
{
    const MagickCore::MagickSizeType inforce = MagickCore::GetMagickResourceLimit(MagickCore::MemoryResource);
    if (inforce >= memorylimit) return "";
    return " (this machine's ImageMagick policy lets it use only " + std::to_string(inforce >> 20) + " MiB)";
}

// Turns what the library reported while reading into a failure, if it is one: an error, or a
// warning of damaged data. Other warnings are about data the decoder could use or skip.
void checkreport(MagickCore::ExceptionInfo* ex)
{
    const std::string reason = plainreason(ex->reason ? ex->reason : "no reason given");
    if (ex->severity >= MagickCore::ErrorException) {
        if (ex->severity == MagickCore::ResourceLimitError || ex->severity == MagickCore::CacheError)
            throw error("picture too large to decode: " + reason + policynote());
        throw error("not a picture: " + reason);
    }
    if (corrupt(ex)) throw error("damaged picture: " + reason);
}

// The time one decode may take; the library asks it between rows and gives up when told no.
struct deadline {
    std::chrono::steady_clock::time_point end =
        std::chrono::steady_clock::now() +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(decodeseconds));
    bool passed = false;  // set once the library was told to stop
};

error slow() { return error("picture too slow to decode: it takes more than " + std::to_string(int(decodeseconds)) + " s"); }

MagickCore::MagickBooleanType withintime(const char*, const MagickCore::MagickOffsetType,
                                         const MagickCore::MagickSizeType, void* data)
{
    deadline* d = static_cast<deadline*>(data);
    if (std::chrono::steady_clock::now() > d->end) d->passed = true;
    return d->passed ? MagickCore::MagickFalse : MagickCore::MagickTrue;
}

// Reads the first picture of `bytes` with the coder `fmt`, or only its header when `ping`.
// `image` must be fresh; `d` must outlive it, as the library keeps asking it. The bytes are
// lent to the library, not copied.
void readpicture(Magick::Image& image, const std::string& bytes, const std::string& fmt, bool ping, deadline& d)
{
    image.subRange(1);  // the first frame is the picture; later ones are never decoded
    // Naming the format makes ImageMagick run that coder and no other.
    image.magick(fmt);
    image.defineValue("profile", "skip", "*");  // colour profiles, EXIF, XMP ...: never used
    MagickCore::SetImageInfoProgressMonitor(image.imageInfo(), withintime, &d);
    std::unique_ptr<MagickCore::ExceptionInfo, decltype(&MagickCore::DestroyExceptionInfo)> ex(
        MagickCore::AcquireExceptionInfo(), MagickCore::DestroyExceptionInfo);
    MagickCore::Image* read = ping ? MagickCore::PingBlob(image.imageInfo(), bytes.data(), bytes.size(), ex.get())
                                   : MagickCore::BlobToImage(image.imageInfo(), bytes.data(), bytes.size(), ex.get());
    if (read) MagickCore::DestroyImageList(MagickCore::SplitImageList(read));
    image.replaceImage(read);
    checkreport(ex.get());
    // Decoders also report into the picture they return.
    if (read) checkreport(&read->exception);
    if (d.passed) throw slow();
    if (!read || image.columns() == 0 || image.rows() == 0) {
        if (ping) throw error("not a picture: nothing could be decoded");
        // Some coders give up without a word when the pixel memory runs out.
        if (const std::string note = policynote(); !note.empty()) throw error("picture too large to decode" + note);
        throw error("not a picture: its pixels cannot be decoded");
    }
}

// Where stored row 0 and column 0 lie in the picture.
MagickCore::OrientationType layout(Magick::Image& image, const std::string& fmt)
{
    return orientedformats.count(fmt) ? image.orientation() : MagickCore::TopLeftOrientation;
}

// Orientations whose stored rows are the picture's columns.
bool transposed(MagickCore::OrientationType o)
{
    return o == MagickCore::LeftTopOrientation || o == MagickCore::RightTopOrientation ||
           o == MagickCore::RightBottomOrientation || o == MagickCore::LeftBottomOrientation;
}

picturesize orientedsize(Magick::Image& image, MagickCore::OrientationType o)
{
    const auto w = static_cast<std::int64_t>(image.columns()), h = static_cast<std::int64_t>(image.rows());
    return transposed(o) ? picturesize{h, w} : picturesize{w, h};
}

// The picture from the stored pixels `in` (w x h, RGBA) laid out as `o` says.
void reorient(const std::vector<std::uint8_t>& in, int w, int h, MagickCore::OrientationType o, picture& out)
{
    using namespace MagickCore;
    for (int r = 0; r < out.height; ++r) {
        for (int c = 0; c < out.width; ++c) {
            int sr = r, sc = c;  // the stored row and column of picture pixel (r, c)
            switch (o) {
            case TopRightOrientation: sc = w - 1 - c; break;
            case BottomRightOrientation: sr = h - 1 - r, sc = w - 1 - c; break;
            case BottomLeftOrientation: sr = h - 1 - r; break;
            case LeftTopOrientation: sr = c, sc = r; break;
            case RightTopOrientation: sr = h - 1 - c, sc = r; break;
            case RightBottomOrientation: sr = h - 1 - c, sc = w - 1 - r; break;
            case LeftBottomOrientation: sr = c, sc = w - 1 - r; break;
            default: break;
            }
            std::memcpy(&out.rgba[(static_cast<size_t>(r) * out.width + c) * 4],
                        &in[(static_cast<size_t>(sr) * w + sc) * 4], 4);
        }
    }
}

// The stored pixels as RGBA bytes, rows in file order. Grey, RGB and RGBA samples are taken
// as they are, whatever gamma the file declares; CMYK and the other colour models become RGB.
// CMYK is turned here, as the library would need a second copy of the picture for it.
std::vector<std::uint8_t> storedrgba(Magick::Image& image)
{
    const int w = static_cast<int>(image.columns()), h = static_cast<int>(image.rows());
    std::vector<std::uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    const Magick::ColorspaceType cs = image.colorSpace();
    if (cs == Magick::CMYKColorspace) {
        std::vector<std::uint8_t> cmyka(static_cast<size_t>(w) * h * 5);
        image.write(0, 0, w, h, "CMYKA", Magick::CharPixel, cmyka.data());
        for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i) {
            const std::uint8_t* p = &cmyka[i * 5];
            const unsigned k = 255 - p[3];
            for (int c = 0; c < 3; ++c) rgba[i * 4 + c] = static_cast<std::uint8_t>(((255 - p[c]) * k + 127) / 255);
            rgba[i * 4 + 3] = p[4];
        }
        return rgba;
    }
    if (cs != Magick::sRGBColorspace && cs != Magick::RGBColorspace && cs != Magick::GRAYColorspace &&
        cs != MagickCore::LinearGRAYColorspace)
        image.colorSpace(Magick::sRGBColorspace);
    image.write(0, 0, w, h, "RGBA", Magick::CharPixel, rgba.data());
    return rgba;
}

// The size of the picture as its header gives it, oriented.
picturesize headersize(const std::string& pixels, const std::string& fmt, deadline& d)
{
    if (fmt == "WEBP") {
        if (const std::optional<picturesize> s = webpsize(pixels)) return *s;
        throw error("not a picture: no WebP header the decoder reads");
    }
    Magick::Image head;
    readpicture(head, pixels, fmt, true, d);
    return orientedsize(head, layout(head, fmt));
}

void checksize(const picturesize& s)
{
    if (s.width > maxside || s.height > maxside || s.width * s.height > maxpixels)
        throw error("picture too large to decode: " + std::to_string(s.width) + " x " + std::to_string(s.height) +
                    " pixels, more than " + std::to_string(maxpixels) + " pixels or " + std::to_string(maxside) +
                    " along a side");
}

}  // namespace

picturesize pingpicture(const std::string& bytes, const std::string& format)
{
    startmagick();
    const std::string fmt = rasterformat(bytes, format);
    deadline d;
    std::string scratch;
    return headersize(pixelsonly(bytes, fmt, scratch), fmt, d);
}

picture decodergba(const std::string& bytes, const std::string& format)
{
    startmagick();
    const std::string fmt = rasterformat(bytes, format);
    deadline d;
    try {
        std::string scratch;
        const std::string& pixels = pixelsonly(bytes, fmt, scratch);
        // The header first, so that a picture too large is refused before any pixel.
        const picturesize head = headersize(pixels, fmt, d);
        checksize(head);
        Magick::Image image;
        readpicture(image, pixels, fmt, false, d);
        const MagickCore::OrientationType o = layout(image, fmt);
        const picturesize size = orientedsize(image, o);
        // The header's size is the one pingpicture promises and the one checked above.
        if (size.width != head.width || size.height != head.height)
            throw error("not a picture: its pixels do not have the size its header gives");
        const int w = static_cast<int>(image.columns()), h = static_cast<int>(image.rows());
        std::vector<std::uint8_t> stored;
        try {
            stored = storedrgba(image);
        } catch (const Magick::Exception& e) {
            if (d.passed) throw slow();
            throw error("the picture cannot be turned into RGBA: " + plain(e));
        }
        if (d.passed) throw slow();
        picture pic;
        pic.width = static_cast<int>(size.width), pic.height = static_cast<int>(size.height);
        if (o == MagickCore::TopLeftOrientation || o == MagickCore::UndefinedOrientation) {
            pic.rgba = std::move(stored);
        } else {
            pic.rgba.resize(stored.size());
            reorient(stored, w, h, o, pic);
        }
        return pic;
    } catch (const std::bad_alloc&) {
        throw error("out of memory while decoding the picture");
    }
}

}  // namespace tessmold
