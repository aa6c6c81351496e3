// makehostile: writes a set of hostile pictures into a directory, for bench_hostile.
//
//   makehostile DIR
//
// Header-only bombs: every accepted format declaring 16000 x 16000 and 60000 x 60000 pixels
// with (next to) no pixel data. Tall pictures: 765 x 16000, opaque, and transparent but for a
// small solid part. A 3000 x 3000 picture with a small solid part for w1 1000. PNG text
// chunks: a tEXt chunk declaring 2 GiB, a zTXt chunk inflating to 2 GiB. A progressive JPEG
// of 4000 x 4000 with 1000 empty scans. A GIF of 20000 frames of 4000 x 4000, and an ICO of
// 256 entries (the most ImageMagick reads) of 256 x 256 each.
#include <Magick++.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using bytes = std::string;

void put(bytes& b, std::initializer_list<int> v)
{
    for (int c : v) b.push_back(static_cast<char>(c));
}
void le16(bytes& b, std::uint32_t v) { put(b, {int(v & 255), int(v >> 8 & 255)}); }
void le32(bytes& b, std::uint32_t v) { le16(b, v & 0xffff), le16(b, v >> 16); }
void be16(bytes& b, std::uint32_t v) { put(b, {int(v >> 8 & 255), int(v & 255)}); }
void be32(bytes& b, std::uint32_t v) { be16(b, v >> 16), be16(b, v & 0xffff); }

void save(const fs::path& dir, const std::string& name, const bytes& b)
{
    std::ofstream f(dir / name, std::ios::binary);
    f.write(b.data(), static_cast<std::streamsize>(b.size()));
    if (!f) throw std::runtime_error("cannot write " + (dir / name).string());
}

// ---- PNG ---------------------------------------------------------------------------------

const bytes pngsignature = "\x89PNG\r\n\x1a\n";

// A chunk; `declared` overrides the length field (the data written stays `data`).
void pngchunk(bytes& b, const char* type, const bytes& data, std::int64_t declared = -1)
{
    be32(b, static_cast<std::uint32_t>(declared < 0 ? static_cast<std::int64_t>(data.size()) : declared));
    bytes td = type + data;
    b += td;
    be32(b, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(td.data()), static_cast<uInt>(td.size()))));
}

bytes ihdr(std::uint32_t w, std::uint32_t h)
{
    bytes d;
    be32(d, w), be32(d, h);
    put(d, {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    return d;
}

// zlib data of `n` zero bytes, made without holding them.
bytes zeros(std::uint64_t n)
{
    z_stream z{};
    deflateInit(&z, 9);
    std::vector<unsigned char> in(1 << 20, 0), out(1 << 16);
    bytes result;
    for (std::uint64_t left = n;;) {
        const uInt chunk = static_cast<uInt>(std::min<std::uint64_t>(left, in.size()));
        left -= chunk;
        z.next_in = in.data(), z.avail_in = chunk;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int rc;
        do {
            z.next_out = out.data(), z.avail_out = static_cast<uInt>(out.size());
            rc = deflate(&z, flush);
            result.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
        if (flush == Z_FINISH && rc == Z_STREAM_END) break;
    }
    deflateEnd(&z);
    return result;
}

bytes pngheader(std::uint32_t w, std::uint32_t h)
{
    bytes b = pngsignature;
    pngchunk(b, "IHDR", ihdr(w, h));
    pngchunk(b, "IDAT", zeros(0));
    pngchunk(b, "IEND", "");
    return b;
}

// A 1 x 1 opaque PNG with `extra` chunks before its pixels.
bytes pngwith(const bytes& extra)
{
    bytes b = pngsignature;
    pngchunk(b, "IHDR", ihdr(1, 1));
    b += extra;
    pngchunk(b, "IDAT", zeros(5));
    pngchunk(b, "IEND", "");
    return b;
}

// ---- the other formats' headers ----------------------------------------------------------

// Greyscale JPEG, one quantisation and one DC table whose only code (one bit) is category 0,
// so that missing entropy data reads as flat blocks; `sof` 0xc0 baseline or 0xc2 progressive.
bytes jpegstart(std::uint32_t w, std::uint32_t h, int sof)
{
    bytes b;
    put(b, {0xff, 0xd8});
    put(b, {0xff, 0xdb}), be16(b, 67), put(b, {0});
    b += bytes(64, '\x01');
    put(b, {0xff, sof}), be16(b, 11), put(b, {8}), be16(b, h), be16(b, w), put(b, {1, 1, 0x11, 0});
    put(b, {0xff, 0xc4}), be16(b, 3 + 16 + 1), put(b, {0x00, 1}), b += bytes(15, '\0'), put(b, {0});
    put(b, {0xff, 0xc4}), be16(b, 3 + 16 + 1), put(b, {0x10, 1}), b += bytes(15, '\0'), put(b, {0});
    return b;
}

// A scan of the one component over coefficients ss..se, with no entropy data after it.
void jpegscan(bytes& b, int ss, int se)
{
    put(b, {0xff, 0xda}), be16(b, 8), put(b, {1, 1, 0x00, ss, se, 0});
}

bytes jpegheader(std::uint32_t w, std::uint32_t h)
{
    bytes b = jpegstart(w, h, 0xc0);
    jpegscan(b, 0, 63);
    put(b, {0xff, 0xd9});
    return b;
}

bytes progressivejpeg(std::uint32_t w, std::uint32_t h, int scans)
{
    bytes b = jpegstart(w, h, 0xc2);
    for (int i = 0; i < scans; ++i) jpegscan(b, 0, 0);
    put(b, {0xff, 0xd9});
    return b;
}

// A GIF of `frames` frames of w x h, each holding one pixel of data.
bytes gif(std::uint32_t w, std::uint32_t h, int frames)
{
    bytes b = "GIF89a";
    le16(b, w), le16(b, h), put(b, {0x81, 0, 0});  // a global table of four colours
    put(b, {0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255});
    for (int i = 0; i < frames; ++i) {
        put(b, {0x21, 0xf9, 4, 0, 0, 0, 0, 0});  // graphic control: no delay
        put(b, {0x2c}), le16(b, 0), le16(b, 0), le16(b, w), le16(b, h), put(b, {0});
        put(b, {2, 2, 0x44, 0x01, 0});  // LZW: clear, one pixel of colour 0, end
    }
    put(b, {0x3b});
    return b;
}

// Run-length coded, so that no reader can tell from the file's length that pixels are missing:
// the data is only "end of bitmap".
bytes bmpheader(std::uint32_t w, std::uint32_t h)
{
    bytes b = "BM";
    le32(b, 64), le32(b, 0), le32(b, 62);
    le32(b, 40), le32(b, w), le32(b, h), le16(b, 1), le16(b, 8), le32(b, 1), le32(b, 2);
    le32(b, 2835), le32(b, 2835), le32(b, 2), le32(b, 0);
    put(b, {0, 0, 0, 0, 255, 255, 255, 0});
    put(b, {0, 1});
    return b;
}

bytes tiffheader(std::uint32_t w, std::uint32_t h)
{
    bytes b = "II";
    le16(b, 42), le32(b, 8);
    struct entry {
        int tag, type;
        std::uint32_t value;
    };
    const entry entries[] = {{256, 4, w}, {257, 4, h},   {258, 3, 8},   {259, 3, 1},     {262, 3, 1},
                             {273, 4, 0}, {277, 3, 1},   {278, 4, h},   {279, 4, 16}};
    le16(b, static_cast<std::uint32_t>(std::size(entries)));
    const std::uint32_t data = 8 + 2 + 12 * static_cast<std::uint32_t>(std::size(entries)) + 4;
    for (const entry& e : entries) {
        le16(b, e.tag), le16(b, e.type), le32(b, 1);
        const std::uint32_t v = e.tag == 273 ? data : e.value;
        if (e.type == 3) le16(b, v), le16(b, 0);
        else le32(b, v);
    }
    le32(b, 0);
    b += bytes(16, '\0');
    return b;
}

// WebP: a lossless bitstream header up to 16384 x 16384; past that an extended header naming
// the canvas around a small bitstream.
bytes webpheader(std::uint32_t w, std::uint32_t h)
{
    auto vp8l = [](std::uint32_t bw, std::uint32_t bh) {
        bytes c;
        put(c, {0x2f});
        const std::uint32_t bits = (bw - 1) | (bh - 1) << 14;  // alpha 0, version 0
        le32(c, bits);
        c += bytes(15, '\0');  // 20 bytes: chunks are padded to even lengths
        return c;
    };
    bytes body = "WEBP";
    if (w > 16384 || h > 16384) {
        body += "VP8X", le32(body, 10), put(body, {0x10, 0, 0, 0});
        put(body, {int((w - 1) & 255), int((w - 1) >> 8 & 255), int((w - 1) >> 16 & 255)});
        put(body, {int((h - 1) & 255), int((h - 1) >> 8 & 255), int((h - 1) >> 16 & 255)});
        const bytes c = vp8l(16384, 16384);
        body += "VP8L", le32(body, static_cast<std::uint32_t>(c.size())), body += c;
    } else {
        const bytes c = vp8l(w, h);
        body += "VP8L", le32(body, static_cast<std::uint32_t>(c.size())), body += c;
    }
    bytes b = "RIFF";
    le32(b, static_cast<std::uint32_t>(body.size()));
    return b + body;
}

// An ICO of `entries` entries that all point at one embedded PNG.
bytes ico(const bytes& png, int entries)
{
    bytes b;
    le16(b, 0), le16(b, 1), le16(b, static_cast<std::uint32_t>(entries));
    const std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(entries);
    for (int i = 0; i < entries; ++i) {
        put(b, {0, 0, 0, 0}), le16(b, 1), le16(b, 32);
        le32(b, static_cast<std::uint32_t>(png.size())), le32(b, offset);
    }
    return b + png;
}

bytes tgaheader(std::uint32_t w, std::uint32_t h)
{
    bytes b;
    put(b, {0, 0, 2}), b += bytes(9, '\0');
    le16(b, w), le16(b, h), put(b, {32, 8});
    return b;
}

// Plain (text) greymap: its length says nothing about its size either.
bytes pnmheader(std::uint32_t w, std::uint32_t h)
{
    return "P2\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n0\n";
}

// ---- real pictures -----------------------------------------------------------------------

// A w x h PNG, transparent but for `solid(x, y)`.
template <class solidat>
void picture(const fs::path& path, int w, int h, solidat solid)
{
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (solid(x, y)) {
                unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
                p[0] = 200, p[1] = 120, p[2] = 40, p[3] = 255;
            }
    Magick::Image image(w, h, "RGBA", Magick::CharPixel, px.data());
    image.write("PNG32:" + path.string());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makehostile DIR\n");
        return 2;
    }
    const fs::path dir = argv[1];
    try {
        fs::create_directories(dir);
        for (std::uint32_t s : {16000u, 60000u}) {
            const std::string n = std::to_string(s);
            save(dir, "header-" + n + ".png", pngheader(s, s));
            save(dir, "header-" + n + ".jpg", jpegheader(s, s));
            save(dir, "header-" + n + ".gif", gif(s, s, 1));
            save(dir, "header-" + n + ".bmp", bmpheader(s, s));
            save(dir, "header-" + n + ".tif", tiffheader(s, s));
            save(dir, "header-" + n + ".webp", webpheader(s, s));
            save(dir, "header-" + n + ".ico", ico(pngheader(s, s), 1));
            save(dir, "header-" + n + ".tga", tgaheader(s, s));
            save(dir, "header-" + n + ".pgm", pnmheader(s, s));
        }
        Magick::InitializeMagick(nullptr);
        picture(dir / "tall-opaque.png", 765, 16000, [](int, int) { return true; });
        picture(dir / "tall-small.png", 765, 16000, [](int, int y) { return y >= 9000 && y < 9020; });
        picture(dir / "wide-small.png", 3000, 3000,
                [](int x, int y) { return y >= 1000 && y < 1020 && x % 1000 >= 400 && x % 1000 < 600; });

        bytes text = "Comment";
        text += '\0';
        text += "hostile";
        bytes chunk;
        pngchunk(chunk, "tEXt", text, 0x7ffffff0);
        save(dir, "text-2gib.png", pngwith(chunk));
        bytes ztxt = "Comment";
        ztxt += '\0';
        ztxt += '\0';  // deflate
        ztxt += zeros(std::uint64_t{2} << 30);
        chunk.clear();
        pngchunk(chunk, "zTXt", ztxt);
        save(dir, "ztxt-2gib.png", pngwith(chunk));

        save(dir, "progressive-1000.jpg", progressivejpeg(4000, 4000, 1000));
        save(dir, "frames-20000.gif", gif(4000, 4000, 20000));
        Magick::Image icon(Magick::Geometry(256, 256), Magick::Color("red"));
        Magick::Blob blob;
        icon.write(&blob, "PNG32");
        save(dir, "entries-256.ico", ico(bytes(static_cast<const char*>(blob.data()), blob.length()), 256));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "makehostile: %s\n", e.what());
        return 1;
    }
    return 0;
}
