// Small picture files of every allowed format, made in memory, with the pixels each must
// decode to; and the byte-level pieces (PNG chunks, deflate streams) that hostile files are
// made of. Shared by the decoding tests of the core and of the preview.
#pragma once

#include <Magick++.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fixtures {

using rgba = std::array<std::uint8_t, 4>;

// One picture file and the pixels it holds, rows from the top.
struct picturecase {
    std::string name;           // what the file is, for the test's trace
    std::string bytes;          // the whole file
    int width;                  // columns it must decode to
    int height;                 // rows
    std::vector<rgba> pixels;   // width * height, row by row from the top
    int tolerance;              // largest difference per sample (lossy formats), else 0
};

inline void put16le(std::string& b, unsigned v)
{
    b += static_cast<char>(v & 0xff);
    b += static_cast<char>(v >> 8 & 0xff);
}

inline void put32le(std::string& b, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k) b += static_cast<char>(v >> 8 * k & 0xff);
}

inline void put16be(std::string& b, unsigned v)
{
    b += static_cast<char>(v >> 8 & 0xff);
    b += static_cast<char>(v & 0xff);
}

inline void put32be(std::string& b, std::uint32_t v)
{
    for (int k = 3; k >= 0; --k) b += static_cast<char>(v >> 8 * k & 0xff);
}

inline std::uint32_t crc32(const std::string& data)
{
    std::uint32_t c = 0xffffffffu;
    for (unsigned char byte : data) {
        c ^= byte;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xffffffffu;
}

// A PNG chunk: length, type, data, CRC.
inline std::string pngchunk(const std::string& type, const std::string& data)
{
    std::string c;
    put32be(c, static_cast<std::uint32_t>(data.size()));
    c += type + data;
    put32be(c, crc32(type + data));
    return c;
}

inline const std::string pngsignature("\x89PNG\r\n\x1a\n", 8);

inline std::string ihdr(std::uint32_t width, std::uint32_t height, int depth, int colourtype)
{
    std::string d;
    put32be(d, width);
    put32be(d, height);
    d += static_cast<char>(depth);
    d += static_cast<char>(colourtype);
    d += std::string(3, '\0');  // deflate, adaptive filters, not interlaced
    return pngchunk("IHDR", d);
}

// A zlib stream holding `data` in stored (uncompressed) blocks.
inline std::string zstored(const std::string& data)
{
    std::string z = "\x78\x01";
    size_t at = 0;
    do {
        const size_t n = std::min<size_t>(data.size() - at, 65535);
        z += static_cast<char>(at + n == data.size() ? 1 : 0);
        put16le(z, static_cast<unsigned>(n));
        put16le(z, static_cast<unsigned>(~n & 0xffff));
        z += data.substr(at, n);
        at += n;
    } while (at < data.size());
    std::uint32_t a = 1, b = 0;
    for (unsigned char byte : data) a = (a + byte) % 65521, b = (b + a) % 65521;
    put32be(z, b << 16 | a);
    return z;
}

// A zlib stream that inflates to 1 + 258 * 8 * `groups` zero bytes from 13 bytes a group:
// one fixed-Huffman block of a literal 0, then matches of 258 at distance 1, each 13 bits.
inline std::string zzeros(size_t groups)
{
    std::string z = "\x78\x01";
    std::uint64_t bits = 0;
    int nbits = 0;
    std::string body;
    auto put = [&](std::uint32_t v, int n) {  // n bits, least significant first
        bits |= static_cast<std::uint64_t>(v) << nbits, nbits += n;
        while (nbits >= 8) body += static_cast<char>(bits & 0xff), bits >>= 8, nbits -= 8;
    };
    auto huff = [&](std::uint32_t code, int n) {  // a Huffman code, most significant bit first
        std::uint32_t r = 0;
        for (int k = 0; k < n; ++k) r |= (code >> k & 1) << (n - 1 - k);
        put(r, n);
    };
    put(1, 1);           // last block
    put(1, 2);           // fixed Huffman codes
    huff(0x30, 8);       // literal 0
    for (size_t g = 0; g < groups * 8; ++g) {
        huff(0xc5, 8);   // length 258
        huff(0, 5);      // distance 1
    }
    huff(0, 7);          // end of block
    if (nbits > 0) body += static_cast<char>(bits & 0xff);
    z += body;
    const std::uint64_t n = 1 + 258ull * 8 * groups;
    put32be(z, static_cast<std::uint32_t>((n % 65521) << 16 | 1));
    return z;
}

// An 8-bit PNG of `colourtype` (0 grey, 2 RGB, 3 palette, 6 RGBA) from rows of samples,
// with `extra` chunks between IHDR and the pixel data.
inline std::string png(int width, int height, int depth, int colourtype, const std::string& samples,
                       const std::string& extra = "")
{
    const size_t row = samples.size() / height;
    std::string raw;
    for (int y = 0; y < height; ++y) raw += '\0' + samples.substr(y * row, row);  // filter: none
    return pngsignature + ihdr(width, height, depth, colourtype) + extra + pngchunk("IDAT", zstored(raw)) +
           pngchunk("IEND", "");
}

// The picture every layout is checked with: three columns, two rows, one pixel translucent.
inline const std::vector<rgba> picture3x2 = {
    {255, 0, 0, 255},   {0, 255, 0, 255}, {0, 0, 255, 128},
    {255, 255, 255, 255}, {0, 0, 0, 255},   {128, 64, 200, 255},
};

inline std::vector<rgba> opaque(std::vector<rgba> px)
{
    for (rgba& p : px) p[3] = 255;
    return px;
}

inline std::string bytesof(Magick::Image& image, const std::string& format)
{
    image.magick(format);
    Magick::Blob blob;
    image.write(&blob);
    return std::string(static_cast<const char*>(blob.data()), blob.length());
}

// width x height opaque pixels of made-up colours, the same each time.
inline std::vector<rgba> noise(int width, int height)
{
    std::vector<rgba> px(static_cast<size_t>(width) * height);
    std::uint32_t seed = 11;
    for (rgba& p : px) {
        for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
        p[3] = 255;
    }
    return px;
}

// A Magick++ picture of those pixels, as stored.
inline Magick::Image magickimage(int width, int height, const std::vector<rgba>& px)
{
    std::vector<std::uint8_t> b;
    for (const rgba& p : px) b.insert(b.end(), p.begin(), p.end());
    Magick::Image image(width, height, "RGBA", Magick::CharPixel, b.data());
    return image;
}

// The pixels of a width x height picture as stored with rows from the bottom and, when
// `rightleft`, columns from the right.
inline std::vector<rgba> stored(const std::vector<rgba>& px, int width, int height, bool bottomup, bool rightleft)
{
    std::vector<rgba> out;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            out.push_back(px[(bottomup ? height - 1 - r : r) * width + (rightleft ? width - 1 - c : c)]);
    return out;
}

// A 32-bit uncompressed TGA; `descriptor` holds the origin bits (0x10 right, 0x20 top) and 8
// alpha bits.
inline std::string tga(int width, int height, const std::vector<rgba>& px, int descriptor)
{
    std::string b(12, '\0');
    b[2] = 2;  // true colour, uncompressed
    put16le(b, width);
    put16le(b, height);
    b += static_cast<char>(32);
    b += static_cast<char>(descriptor | 8);
    for (const rgba& p : stored(px, width, height, !(descriptor & 0x20), descriptor & 0x10))
        b += {static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0]), static_cast<char>(p[3])};
    return b;
}

// A 40-byte bitmap information header.
inline std::string bitmapinfo(int width, int height, int bits, std::uint32_t imagebytes)
{
    std::string b;
    put32le(b, 40);
    put32le(b, static_cast<std::uint32_t>(width));
    put32le(b, static_cast<std::uint32_t>(height));
    put16le(b, 1);
    put16le(b, bits);
    put32le(b, 0);  // no compression
    put32le(b, imagebytes);
    put32le(b, 2835), put32le(b, 2835), put32le(b, 0), put32le(b, 0);
    return b;
}

// A 24-bit BMP, rows stored from the bottom up unless `topdown` (negative height).
inline std::string bmp(int width, int height, const std::vector<rgba>& px, bool topdown)
{
    std::string rows;
    for (int r = 0; r < height; ++r) {
        std::string row;
        for (int c = 0; c < width; ++c) {
            const rgba& p = px[(topdown ? r : height - 1 - r) * width + c];
            row += {static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0])};
        }
        rows += row + std::string((4 - row.size() % 4) % 4, '\0');
    }
    std::string b = "BM";
    put32le(b, static_cast<std::uint32_t>(54 + rows.size()));
    put32le(b, 0);
    put32le(b, 54);
    return b + bitmapinfo(width, topdown ? -height : height, 24, static_cast<std::uint32_t>(rows.size())) + rows;
}

// An icon file of one entry holding `image` (a bitmap without its file header, or a PNG).
inline std::string ico(int width, int height, const std::string& image)
{
    std::string b;
    put16le(b, 0), put16le(b, 1), put16le(b, 1);
    b += static_cast<char>(width & 0xff);
    b += static_cast<char>(height & 0xff);
    b += std::string(2, '\0');
    put16le(b, 1), put16le(b, 32);
    put32le(b, static_cast<std::uint32_t>(image.size()));
    put32le(b, 22);
    return b + image;
}

// A 32-bit icon bitmap: colour rows from the bottom up, then an empty mask.
inline std::string icobitmap(int width, int height, const std::vector<rgba>& px)
{
    std::string colours;
    for (const rgba& p : stored(px, width, height, true, false))
        colours += {static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0]), static_cast<char>(p[3])};
    const std::string mask(static_cast<size_t>((width + 31) / 32 * 4) * height, '\0');
    return bitmapinfo(width, 2 * height, 32, static_cast<std::uint32_t>(colours.size() + mask.size())) + colours + mask;
}

// A TIFF of the stored pixels (`width` x `height` as stored) with the orientation tag `o`.
inline std::string tiff(int width, int height, const std::vector<rgba>& storedpx, Magick::OrientationType o)
{
    Magick::Image image = magickimage(width, height, storedpx);
    image.orientation(o);
    return bytesof(image, "TIFF");
}

// A JPEG of one colour per 8 x 8 block, so that the blocks keep their colours closely.
inline std::string blockjpeg(const std::vector<rgba>& px, int width, int height, bool cmyk)
{
    Magick::Image image = magickimage(width, height, px);
    image.matte(false);
    image.quality(100);
    if (cmyk) image.colorSpace(Magick::CMYKColorspace);
    return bytesof(image, "JPEG");
}

// `width` x `height` pixels, the left half `left` and the right half `right`.
inline std::vector<rgba> halves(int width, int height, rgba left, rgba right)
{
    std::vector<rgba> px;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) px.push_back(c < width / 2 ? left : right);
    return px;
}

// A JPEG whose EXIF says its pixels are to be shown turned (orientation 6).
inline std::string withexiforientation(const std::string& jpeg)
{
    std::string tiffhead = std::string("MM\0\x2a\0\0\0\x08\0\x01", 10);  // big-endian, one entry
    tiffhead += std::string("\x01\x12\0\x03\0\0\0\x01\0\x06\0\0", 12);  // Orientation = 6
    tiffhead += std::string(4, '\0');                                 // no next directory
    const std::string app1 = std::string("Exif\0\0", 6) + tiffhead;
    std::string seg = "\xff\xe1";
    seg += static_cast<char>((app1.size() + 2) >> 8);
    seg += static_cast<char>((app1.size() + 2) & 0xff);
    return jpeg.substr(0, 2) + seg + app1 + jpeg.substr(2);
}

inline std::string samplebytes(const std::vector<rgba>& px, int channels)
{
    std::string s;
    for (const rgba& p : px)
        for (int k = 0; k < channels; ++k) s += static_cast<char>(p[k]);
    return s;
}

// Every allowed format, and every layout of rows and colours, with the pixels it holds.
inline std::vector<picturecase> picturecases()
{
    const std::vector<rgba>& p = picture3x2;
    const std::vector<rgba> o = opaque(p);
    std::vector<picturecase> cases;
    auto add = [&](std::string name, std::string bytes, int w, int h, std::vector<rgba> px, int tol = 0) {
        cases.push_back({std::move(name), std::move(bytes), w, h, std::move(px), tol});
    };
    {
        Magick::Image image = magickimage(3, 2, p);
        add("PNG, RGBA", bytesof(image, "PNG32"), 3, 2, p);
    }
    add("PNG, RGBA, gAMA 1.0", png(3, 2, 8, 6, samplebytes(p, 4), pngchunk("gAMA", std::string("\0\x01\x86\xa0", 4))),
        3, 2, p);
    add("PNG, RGB, gAMA 1.0", png(3, 2, 8, 2, samplebytes(o, 3), pngchunk("gAMA", std::string("\0\x01\x86\xa0", 4))),
        3, 2, o);
    {
        const std::vector<rgba> grey = {{0, 0, 0, 255}, {128, 128, 128, 255}, {255, 255, 255, 255},
                                        {10, 10, 10, 255}, {200, 200, 200, 255}, {77, 77, 77, 255}};
        add("PNG, grey", png(3, 2, 8, 0, samplebytes(grey, 1)), 3, 2, grey);
        std::string wide;  // each sample twice: v * 257 in 16 bits
        for (const rgba& g : grey) wide += {static_cast<char>(g[0]), static_cast<char>(g[0])};
        add("PNG, grey, 16 bits", png(3, 2, 16, 0, wide), 3, 2, grey);
    }
    {
        std::string plte, trns, index;
        for (size_t i = 0; i < p.size(); ++i) {
            plte += {static_cast<char>(p[i][0]), static_cast<char>(p[i][1]), static_cast<char>(p[i][2])};
            trns += static_cast<char>(p[i][3]);
            index += static_cast<char>(i);
        }
        add("PNG, palette with tRNS", png(3, 2, 8, 3, index, pngchunk("PLTE", plte) + pngchunk("tRNS", trns)), 3, 2, p);
    }
    add("TGA, bottom-left", tga(3, 2, p, 0x00), 3, 2, p);
    add("TGA, top-left", tga(3, 2, p, 0x20), 3, 2, p);
    add("TGA, bottom-right", tga(3, 2, p, 0x10), 3, 2, p);
    add("TGA, top-right", tga(3, 2, p, 0x30), 3, 2, p);
    add("BMP, bottom-up", bmp(3, 2, o, false), 3, 2, o);
    add("BMP, top-down", bmp(3, 2, o, true), 3, 2, o);
    add("ICO, bitmap", ico(3, 2, icobitmap(3, 2, p)), 3, 2, p);
    add("TIFF, top-left", tiff(3, 2, p, Magick::TopLeftOrientation), 3, 2, p);
    add("TIFF, bottom-left", tiff(3, 2, stored(p, 3, 2, true, false), Magick::BottomLeftOrientation), 3, 2, p);
    // Shown turned a quarter clockwise: stored column 0, read upwards, is the top row.
    add("TIFF, right-top", tiff(2, 3, {p[2], p[5], p[1], p[4], p[0], p[3]}, Magick::RightTopOrientation), 3, 2, p);
    {
        Magick::Image image = magickimage(3, 2, o);
        image.colorSpace(Magick::CMYKColorspace);
        add("TIFF, CMYK", bytesof(image, "TIFF"), 3, 2, o, 1);
    }
    {
        Magick::Image image = magickimage(3, 2, o);
        add("GIF", bytesof(image, "GIF"), 3, 2, o);
    }
    {
        Magick::Image image = magickimage(3, 2, p);
        image.defineValue("webp", "lossless", "true");
        add("WebP, lossless", bytesof(image, "WEBP"), 3, 2, p);
    }
    {
        Magick::Image image = magickimage(3, 2, o);
        add("PPM", bytesof(image, "PPM"), 3, 2, o);
    }
    const rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    add("JPEG", blockjpeg(halves(16, 8, red, blue), 16, 8, false), 16, 8, halves(16, 8, red, blue), 3);
    add("JPEG, CMYK", blockjpeg(halves(16, 8, red, blue), 16, 8, true), 16, 8, halves(16, 8, red, blue), 3);
    // The EXIF orientation only says how to show the photo; its pixels stay as stored.
    add("JPEG, EXIF orientation 6", withexiforientation(blockjpeg(halves(16, 8, red, blue), 16, 8, false)), 16, 8,
        halves(16, 8, red, blue), 3);
    return cases;
}

// Files whose headers claim w x h pixels, followed by 100 bytes of data at most: a size is
// judged from the header, before any pixel is decoded.
inline std::string pngheaderonly(std::uint32_t w, std::uint32_t h)
{
    return pngsignature + ihdr(w, h, 8, 6) + pngchunk("IDAT", zstored(std::string(100, '\0'))) + pngchunk("IEND", "");
}

inline std::string bmpheaderonly(std::uint32_t w, std::uint32_t h)
{
    std::string b = "BM";
    put32le(b, 154), put32le(b, 0), put32le(b, 54);
    return b + bitmapinfo(static_cast<int>(w), static_cast<int>(h), 24, 0) + std::string(100, '\0');
}

inline std::string tgaheaderonly(std::uint32_t w, std::uint32_t h)
{
    std::string b(12, '\0');
    b[2] = 2;  // true colour, uncompressed
    put16le(b, w), put16le(b, h);
    b += std::string("\x20\x28", 2);  // 32 bits, top-left, 8 alpha bits
    return b + std::string(100, '\0');
}

// Headers of every format that claim n x n pixels, with a few bytes of data or none.
inline std::vector<std::pair<std::string, std::string>> hugeheaders(std::uint32_t n)
{
    std::vector<std::pair<std::string, std::string>> h;
    const std::string pngbomb = pngheaderonly(n, n);
    h.push_back({"PNG", pngbomb});
    {
        std::string jpeg = blockjpeg(halves(16, 8, {1, 2, 3, 255}, {4, 5, 6, 255}), 16, 8, false);
        const size_t sof = jpeg.find("\xff\xc0");
        jpeg[sof + 5] = static_cast<char>(n >> 8), jpeg[sof + 6] = static_cast<char>(n & 0xff);
        jpeg[sof + 7] = static_cast<char>(n >> 8), jpeg[sof + 8] = static_cast<char>(n & 0xff);
        h.push_back({"JPEG", jpeg});
    }
    {
        std::string gif = "GIF89a";
        put16le(gif, n), put16le(gif, n);
        gif += std::string("\x80\0\0\0\0\0\xff\xff\xff,\0\0\0\0", 14);
        put16le(gif, n), put16le(gif, n);
        gif += std::string("\0\x02\x02\x44\x01\0;", 7);
        h.push_back({"GIF", gif});
    }
    h.push_back({"BMP", bmpheaderonly(n, n)});
    {
        std::string tiff = std::string("II*\0\x08\0\0\0", 8);
        const std::uint32_t entries[][3] = {{256, 4, n}, {257, 4, n}, {258, 3, 8},   {259, 3, 1},  {262, 3, 1},
                                            {273, 4, 122}, {277, 3, 1}, {278, 4, n}, {279, 4, 100}};
        put16le(tiff, 9);
        for (const auto& e : entries) {
            put16le(tiff, e[0]), put16le(tiff, e[1]), put32le(tiff, 1);
            if (e[1] == 3) put16le(tiff, e[2]), put16le(tiff, 0);
            else put32le(tiff, e[2]);
        }
        put32le(tiff, 0);
        h.push_back({"TIFF", tiff + std::string(100, '\0')});
    }
    h.push_back({"TGA", tgaheaderonly(n, n)});
    h.push_back({"PPM", "P6\n" + std::to_string(n) + " " + std::to_string(n) + "\n255\n" + std::string(100, '\0')});
    h.push_back({"ICO holding a PNG", ico(0, 0, pngbomb)});
    {
        // A lossless stream of up to 16384 x 16384; beyond, an extended header's canvas.
        std::string vp8l = "\x2f";
        const std::uint32_t side = std::min<std::uint32_t>(n, 16384) - 1;
        put32le(vp8l, side | side << 14);
        vp8l += std::string(20, '\0');
        std::string body = "WEBP";
        if (n > 16384) {
            body += "VP8X";
            put32le(body, 10);
            body += std::string(4, '\0');
            for (int k = 0; k < 2; ++k)
                for (int b = 0; b < 3; ++b) body += static_cast<char>((n - 1) >> 8 * b & 0xff);
        }
        body += "VP8L";
        put32le(body, static_cast<std::uint32_t>(vp8l.size()));
        std::string webp = "RIFF";
        put32le(webp, static_cast<std::uint32_t>(body.size() + vp8l.size()));
        h.push_back({"WebP", webp + body + vp8l});
    }
    return h;
}

// PNG chunks of metadata that claim or inflate to gigabytes, before a 1 x 1 picture of the
// colour (0x10, 0x20, 0x30, 0x40).
struct bomb {
    std::string name, bytes;
    bool decodes;  // false: the file is broken past the chunk, and refused
};

inline std::vector<bomb> metadatabombs()
{
    const std::string head = pngsignature + ihdr(1, 1, 8, 6);
    const std::string tail = pngchunk("IDAT", zstored(std::string("\0\x10\x20\x30\x40", 5))) + pngchunk("IEND", "");
    const std::string gib = zzeros((1u << 30) / (258 * 8));
    std::string claims2gib;
    put32be(claims2gib, 0x7fffffff);
    claims2gib += "tEXtComment" + std::string(1, '\0') + std::string(200, 'x');
    const std::string ztxt = head + pngchunk("zTXt", std::string("Comment\0\0", 9) + gib) + tail;
    std::string many = head;  // a thousand chunks of 1 MiB each
    const std::string mib = zzeros((1u << 20) / (258 * 8));
    for (int i = 0; i < 1000; ++i) {
        std::string text = std::to_string(i);  // a keyword of its own per chunk
        text += std::string("\0\0", 2) + mib;
        many += pngchunk("zTXt", text);
    }
    return {
        {"tEXt claiming 2 GiB", head + claims2gib, false},
        {"zTXt of 1 GiB", ztxt, true},
        {"iTXt of 1 GiB", head + pngchunk("iTXt", std::string("Comment\0\1\0\0\0", 12) + gib) + tail, true},
        {"1000 zTXt of 1 MiB", many + tail, true},
        {"ICO holding the zTXt PNG", ico(1, 1, ztxt), true},
    };
}

}  // namespace fixtures
