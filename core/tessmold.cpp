// tessmold.cpp: the conversion core, from the picture file to the VOX file.
#include "tessmold.hpp"

#include "picture.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unordered_set>

namespace tessmold {

// ---- picture and colour table ---------------------------------------------------------------

// Whether the RGBA pixels hold more than `most` distinct colours.
static bool morecolours(const std::vector<std::uint8_t>& rgba, size_t most)
{
    std::unordered_set<std::uint32_t> seen;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        seen.insert(colourkey({rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]}));
        if (seen.size() > most) return true;
    }
    return false;
}

static void exportrgba(Magick::Image& image, picture& pic)
{
    pic.width = static_cast<int>(image.columns());
    pic.height = static_cast<int>(image.rows());
    pic.rgba.resize(static_cast<size_t>(pic.width) * pic.height * 4);
    image.write(0, 0, pic.width, pic.height, "RGBA", Magick::CharPixel, pic.rgba.data());
}

picture imgload(const std::string& fname)
{
    Magick::Image image = decodepicture(readfile(fname));
    picture pic;
    try {
        if (image.colorSpace() != Magick::sRGBColorspace) image.colorSpace(Magick::sRGBColorspace);
        image.matte(true);  // the reduction sees alpha even where the file had none
        exportrgba(image, pic);
        // The octree works on colours multiplied by alpha, so it merges faint colours even when
        // there are few; a picture already within 255 colours is its own reduction.
        if (morecolours(pic.rgba, 255)) {
            image.quantizeColors(255);
            image.quantizeColorSpace(Magick::sRGBColorspace);
            image.quantizeTreeDepth(8);
            image.quantizeDither(false);  // dithering would scatter pixels of other colours
            image.quantizeDitherMethod(Magick::NoDitherMethod);
            image.quantize();
            exportrgba(image, pic);
        }
    } catch (const Magick::Exception& e) {
        throw error("the picture cannot be reduced to 255 colours: " + std::string(e.what()));
    }
    return pic;
}

colour tocol(const std::uint8_t* cnd) { return {cnd[0], cnd[1], cnd[2], cnd[3]}; }

colourtable getpalette(const picture& imgbufpic)
{
    colourtable t;
    std::uint32_t last = 0;
    bool havelast = false;
    for (int y = 0; y < imgbufpic.height; ++y) {
        for (int x = 0; x < imgbufpic.width; ++x) {
            colour c = tocol(imgbufpic.pixel(y, x));
            std::uint32_t key = colourkey(c);
            if (havelast && key == last) continue;  // runs of one colour are common
            last = key, havelast = true;
            if (t.col.emplace(key, static_cast<int>(t.colindex.size()) + 1).second) t.colindex.push_back(c);
        }
    }
    return t;
}

int getcolindex(const conversion& cv, const colour& c)
{
    auto it = cv.table.col.find(colourkey(c));
    if (it == cv.table.col.end()) throw error("colour not in the colour table");
    return it->second;
}

static const colour& tableentry(const conversion& cv, int cid)
{
    if (cid < 1 || cid > static_cast<int>(cv.table.colindex.size()))
        throw error("colour index " + std::to_string(cid) + " not in the colour table");
    return cv.table.colindex[cid - 1];
}

int geta(const conversion& cv, int cid) { return cid == 0 ? 0 : tableentry(cv, cid)[3]; }

colour getrgba(const conversion& cv, int cid) { return cid == 0 ? colour{0, 0, 0, 0} : tableentry(cv, cid); }

// solid[cid]: geta of cid is greater than limitalpha; looked up once per index, not per cell.
static std::array<bool, 256> solidtable(const conversion& cv)
{
    std::array<bool, 256> solid{};
    for (int cid = 0; cid <= static_cast<int>(cv.table.colindex.size()) && cid < 256; ++cid)
        solid[cid] = geta(cv, cid) > cv.limitalpha;
    return solid;
}

// ---- view grids -----------------------------------------------------------------------------

grid makegrid(int xlen, int ylen, int zlen)
{
    grid g;
    g.xlen = std::max(xlen, 0), g.ylen = std::max(ylen, 0), g.zlen = std::max(zlen, 0);
    g.cells = std::make_unique_for_overwrite<std::uint8_t[]>(g.size());
    return g;
}

// Page 0 from the view, column of cell x given by `column`; the other pages repeat it.
template <class columnof>
static grid extrudez(const conversion& cv, const view& img2d, int xlen, int ylen, int zlen, columnof column)
{
    grid g = makegrid(xlen, ylen, zlen);
    if (g.size() == 0) return g;
    for (int y = 0; y < g.ylen; ++y)
        for (int x = 0; x < g.xlen; ++x)
            g.at(0, y, x) = static_cast<std::uint8_t>(getcolindex(cv, tocol(img2d.pixel(y, column(x)))));
    size_t page = static_cast<size_t>(g.ylen) * g.xlen;
    for (int z = 1; z < g.zlen; ++z) std::memcpy(g.row(z, 0), g.cells.get(), page);
    return g;
}

grid img3di(const conversion& cv, const view& img2d, int xlen, int ylen, int zlen)
{
    return extrudez(cv, img2d, xlen, ylen, zlen, [xlen](int x) { return xlen - 1 - x; });
}

grid img3dj(const conversion& cv, const view& img2d, int xlen, int ylen, int zlen)
{
    grid g = makegrid(xlen, ylen, zlen);
    if (g.xlen == 0) return g;
    for (int z = 0; z < g.zlen; ++z)
        for (int y = 0; y < g.ylen; ++y)
            std::memset(g.row(z, y), getcolindex(cv, tocol(img2d.pixel(y, z))), g.xlen);
    return g;
}

grid img3dk(const conversion& cv, const view& img2d, int xlen, int ylen, int zlen)
{
    if (img2d.width < xlen)
        throw error("picture narrower than three front widths: the rear view has " +
                    std::to_string(img2d.width) + " of " + std::to_string(xlen) + " columns");
    return extrudez(cv, img2d, xlen, ylen, zlen, [](int x) { return x; });
}

// ---- three-view carving ---------------------------------------------------------------------

grid check3dij(const conversion& cv, const grid& ary1, const grid& ary2, int xlen, int ylen, int zlen)
{
    const auto solid = solidtable(cv);
    const int wv = cv.widthverge;
    grid res = makegrid(xlen, ylen, zlen);
    for (int z = 0; z < zlen; ++z) {
        for (int y = 0; y < ylen; ++y) {
            const std::uint8_t* a1 = ary1.row(z, y);
            const std::uint8_t* a2 = ary2.row(z, y);
            std::uint8_t* r = res.row(z, y);
            int vergecount = 0, rx = -1;
            for (int x = 0; x < xlen; ++x) {
                if (solid[a1[x]] && solid[a2[x]]) {
                    rx = x;
                    if (vergecount < wv) {
                        r[x] = a2[x];
                        ++vergecount;
                    } else {
                        r[x] = a1[x];
                    }
                } else {
                    r[x] = 0;
                }
            }
            // Tail verge, after the line so that it wins where it meets the head; kept cells
            // are exactly the non-zero ones of the result.
            if (rx >= 0)
                for (int x = std::max(0, rx - std::max(wv, 0) + 1); x <= rx; ++x)
                    if (r[x] != 0) r[x] = a2[x];
        }
    }
    return res;
}

// The z scan lines run across the pages; to read memory in order, each row y is walked page by
// page with one counter pair per x.
// Head verge of a z scan line: its cells keep the first grid's colour (the colour the first
// pass gave them), so it needs no counting; only the tail verge takes the rear view's colour.
grid check3dijk(const conversion& cv, const grid& ary1, const grid& ary2, int xlen, int ylen, int zlen)
{
    const auto solid = solidtable(cv);
    const int wv = cv.widthverge;
    grid res = makegrid(xlen, ylen, zlen);
    std::vector<int> rz(std::max(xlen, 0));
    for (int y = 0; y < ylen; ++y) {
        std::fill(rz.begin(), rz.end(), -1);
        for (int z = 0; z < zlen; ++z) {
            const std::uint8_t* a1 = ary1.row(z, y);
            const std::uint8_t* a2 = ary2.row(z, y);
            std::uint8_t* r = res.row(z, y);
            for (int x = 0; x < xlen; ++x) {
                if (solid[a1[x]] && solid[a2[x]]) {
                    rz[x] = z;
                    r[x] = a1[x];
                } else {
                    r[x] = 0;
                }
            }
        }
        if (wv <= 0) continue;
        // Tail verges of all lines of this row, page by page: line x covers pages
        // max(0, rz[x] - wv + 1) .. rz[x].
        int firstz = zlen, lastz = -1;
        for (int x = 0; x < xlen; ++x)
            if (rz[x] >= 0) firstz = std::min(firstz, std::max(0, rz[x] - wv + 1)), lastz = std::max(lastz, rz[x]);
        for (int z = firstz; z <= lastz; ++z) {
            const std::uint8_t* a2 = ary2.row(z, y);
            std::uint8_t* r = res.row(z, y);
            for (int x = 0; x < xlen; ++x)
                if (z <= rz[x] && z > rz[x] - wv && r[x] != 0) r[x] = a2[x];
        }
    }
    return res;
}

// ---- voxel extraction -----------------------------------------------------------------------

voxlist voxmake(const conversion& cv, const grid& ck3d, int xlen, int ylen, int zlen)
{
    if (xlen > 65536 || ylen > 65536 || zlen > 65536)
        throw error("picture too large: a view over 65536 pixels along one side");
    const auto solid = solidtable(cv);
    const size_t page = static_cast<size_t>(ylen) * xlen;
    voxlist out;
    for (int z = 0; z < zlen; ++z) {
        for (int y = 0; y < ylen; ++y) {
            const std::uint8_t* c = ck3d.row(z, y);
            const bool inner = cv.removehide && z > 0 && z < zlen - 1 && y > 0 && y < ylen - 1;
            for (int x = 0; x < xlen; ++x) {
                if (!solid[c[x]]) continue;
                bool addflag = true;
                if (inner && x > 0 && x < xlen - 1)
                    addflag = !(solid[*(c + x - page)] && solid[*(c + x + page)] && solid[*(c + x - xlen)] &&
                                solid[*(c + x + xlen)] && solid[c[x - 1]] && solid[c[x + 1]]);
                if (!addflag) continue;
                int x1 = x, y1 = zlen - 1 - z, z1 = ylen - 1 - y;
                out.minx = std::min(out.minx, x1), out.miny = std::min(out.miny, y1), out.minz = std::min(out.minz, z1);
                out.maxx = std::max(out.maxx, x1), out.maxy = std::max(out.maxy, y1), out.maxz = std::max(out.maxz, z1);
                out.vtx.push_back({static_cast<std::uint16_t>(x1), static_cast<std::uint16_t>(y1),
                                   static_cast<std::uint16_t>(z1), c[x]});
            }
        }
    }
    return out;
}

std::vector<voxel> minusmin(const std::vector<voxel>& vtx, int minx, int miny, int minz)
{
    std::vector<voxel> out;
    out.reserve(vtx.size());
    for (const voxel& v : vtx)
        out.push_back({static_cast<std::uint16_t>(v.x - minx), static_cast<std::uint16_t>(v.y - miny),
                       static_cast<std::uint16_t>(v.z - minz), v.cid});
    return out;
}

// ---- VOX file writer ------------------------------------------------------------------------

static void append(bytelist& buf, const bytelist& part) { buf.insert(buf.end(), part.begin(), part.end()); }

// bytes16 without a list of its own, for the voxel and palette loops.
static void putnumber(bytelist& buf, char t, std::int64_t n)
{
    if (t == 'I') {
        if (n < 0 || n > 0xffffffffLL) throw error("number " + std::to_string(n) + " does not fit a u32 field");
        for (int i = 0; i < 4; ++i) buf.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    } else if (t == 'B') {
        if (n < 0 || n > 255) throw error("number " + std::to_string(n) + " does not fit a u8 field");
        buf.push_back(static_cast<std::uint8_t>(n));
    } else {
        throw error(std::string("unknown number format ") + t);
    }
}

bytelist bytes16(char t, std::int64_t n)
{
    bytelist b;
    putnumber(b, t, n);
    return b;
}

bytelist tobary(char c1, char c2, char c3, char c4)
{
    return {static_cast<std::uint8_t>(c1), static_cast<std::uint8_t>(c2), static_cast<std::uint8_t>(c3),
            static_cast<std::uint8_t>(c4)};
}

bytelist tobary(chunkid id) { return tobary(id.c1, id.c2, id.c3, id.c4); }

bytelist tobary2(std::int64_t numb, char c1, char c2, char c3, char c4)
{
    bytelist b = tobary(c1, c2, c3, c4);
    append(b, bytes16('I', numb));
    append(b, bytes16('I', 0));
    return b;
}

bytelist tobary2(std::int64_t numb, chunkid id) { return tobary2(numb, id.c1, id.c2, id.c3, id.c4); }

static void writeheader(bytelist& buf, std::int64_t numvoxels)
{
    append(buf, tobary(vox_magic));
    append(buf, bytes16('I', vox_version));
    append(buf, tobary(chunk_main));
    append(buf, bytes16('I', 0));
    append(buf, bytes16('I', 4 * numvoxels + vox_fixedbytes - 20));  // everything after MAIN's header
}

static void writesize(bytelist& buf, std::int64_t sizex, std::int64_t sizey, std::int64_t sizez)
{
    append(buf, tobary2(12, chunk_size));
    append(buf, bytes16('I', sizex));
    append(buf, bytes16('I', sizey));
    append(buf, bytes16('I', sizez));
}

static void writevoxels(bytelist& buf, const std::vector<voxel>& vtx)
{
    const std::int64_t numvoxels = static_cast<std::int64_t>(vtx.size());
    append(buf, tobary2(4 * numvoxels + 4, chunk_xyzi));
    append(buf, bytes16('I', numvoxels));
    for (const voxel& v : vtx) {
        putnumber(buf, 'B', v.x);
        putnumber(buf, 'B', v.y);
        putnumber(buf, 'B', v.z);
        putnumber(buf, 'B', v.cid);
    }
}

static void writepalette(bytelist& buf, const conversion& cv)
{
    append(buf, tobary2(1024, chunk_rgba));
    const int entries = static_cast<int>(cv.table.colindex.size());
    for (int i = 0; i < 256; ++i) {
        colour c = i < entries ? getrgba(cv, i + 1) : colour{0, 0, 0, 0};
        for (std::uint8_t component : c) putnumber(buf, 'B', component);
    }
}

bytelist voxbytes(const conversion& cv, std::int64_t sizex, std::int64_t sizey, std::int64_t sizez,
                  const std::vector<voxel>& vtx)
{
    bytelist buf;
    buf.reserve(4 * vtx.size() + vox_fixedbytes);
    writeheader(buf, static_cast<std::int64_t>(vtx.size()));
    writesize(buf, sizex, sizey, sizez);
    writevoxels(buf, vtx);
    writepalette(buf, cv);
    return buf;
}

namespace fs = std::filesystem;

// A new file beside `path`, opened exclusively so that no other file is ever written over.
static std::FILE* opentemp(const std::string& path, std::string& tmppath)
{
    fs::path p(path);
    for (int n = 0; n < 1000; ++n) {
        fs::path t = p.parent_path() / ("." + p.filename().string() + ".tmp" + std::to_string(n));
        if (std::FILE* f = std::fopen(t.string().c_str(), "wbx")) {
            tmppath = t.string();
            return f;
        }
        if (errno != EEXIST) break;
    }
    throw error("output cannot be written: " + path + ": " + std::strerror(errno));
}

void replacefile(const std::string& path, const bytelist& buf)
{
    std::string tmppath;
    std::FILE* f = opentemp(path, tmppath);
    bool written = std::fwrite(buf.data(), 1, buf.size(), f) == buf.size() && std::fflush(f) == 0;
    int err = errno;
    if (std::fclose(f) != 0 && written) written = false, err = errno;
    std::error_code ec;
    if (written) {
        // An existing file keeps its permissions.
        auto st = fs::status(path, ec);
        if (!ec && fs::is_regular_file(st)) fs::permissions(tmppath, st.permissions(), ec);
        fs::rename(tmppath, path, ec);
        if (!ec) return;
        err = ec.value();
    }
    fs::remove(tmppath, ec);
    throw error("output cannot be written: " + path + ": " + std::strerror(err));
}

// ---- the conversion -------------------------------------------------------------------------

namespace {

using clock = std::chrono::steady_clock;

// Adds the time since the last call to one stage of *times.
struct stopwatch {
    stagetimes* times;
    clock::time_point t = clock::now();
    void lap(double stagetimes::*stage)
    {
        clock::time_point now = clock::now();
        if (times) times->*stage += std::chrono::duration<double>(now - t).count();
        t = now;
    }
};

// Picture columns [a, b) that exist.
view columns(const picture& pic, std::int64_t a, std::int64_t b)
{
    std::int64_t first = std::clamp<std::int64_t>(a, 0, pic.width);
    std::int64_t last = std::clamp<std::int64_t>(b, first, pic.width);
    return {&pic, static_cast<int>(first), static_cast<int>(last - first), pic.height};
}

}  // namespace

std::string mainfunc(const std::string& picpath, const std::string& voxpath, int w1, int d1,
                     bool removehide)
{
    return mainfunc(picpath, voxpath, w1, d1, removehide, nullptr);
}

std::string mainfunc(const std::string& picpath, const std::string& voxpath, int w1, int d1,
                     bool removehide, stagetimes* times)
{
    stopwatch watch{times};
    conversion cv;
    cv.widthverge = d1;
    cv.limitalpha = 31;
    cv.removehide = removehide;

    picture imgbufpic = imgload(picpath);
    watch.lap(&stagetimes::load);
    cv.table = getpalette(imgbufpic);
    watch.lap(&stagetimes::palette);

    view imgfront = columns(imgbufpic, 0, w1);
    int w2 = imgfront.width;
    view imgright = columns(imgbufpic, w1, static_cast<std::int64_t>(w1) + w2);
    view imgrear = columns(imgbufpic, static_cast<std::int64_t>(w1) + w2, imgbufpic.width);
    int img1w = imgfront.width, img1h = imgfront.height, img2w = imgright.width;

    grid imgi3d = img3di(cv, imgfront, img1w, img1h, img2w);
    grid imgj3d = img3dj(cv, imgright, img1w, img1h, img2w);
    if (imgi3d.zlen == 0) {
        if (w1 < 1) throw error("front width below 1: " + std::to_string(w1));
        throw error("picture narrower than three front widths: " + std::to_string(imgbufpic.width) +
                    " columns for a front width of " + std::to_string(w1));
    }
    const int zlen = imgi3d.zlen, ylen = imgi3d.ylen, xlen = imgi3d.xlen;
    grid imgk3d = img3dk(cv, imgrear, img1w, img1h, img2w);
    imgbufpic = picture{};
    watch.lap(&stagetimes::grids);

    grid ck3dij = check3dij(cv, imgi3d, imgj3d, xlen, ylen, zlen);
    imgi3d = grid{}, imgj3d = grid{};
    grid ck3d = check3dijk(cv, ck3dij, imgk3d, xlen, ylen, zlen);
    ck3dij = grid{}, imgk3d = grid{};
    watch.lap(&stagetimes::carving);

    voxlist vtx00 = voxmake(cv, ck3d, xlen, ylen, zlen);
    ck3d = grid{};
    watch.lap(&stagetimes::extraction);
    if (vtx00.vtx.empty()) throw error("no solid voxel: no cell is solid in all three views");
    std::int64_t sizex = vtx00.maxx - vtx00.minx + 1, sizey = vtx00.maxy - vtx00.miny + 1,
                 sizez = vtx00.maxz - vtx00.minz + 1;
    if (sizex > 256 || sizey > 256 || sizez > 256)
        throw error("model over 256 voxels along an axis: " + std::to_string(sizex) + " x " +
                    std::to_string(sizey) + " x " + std::to_string(sizez));

    std::vector<voxel> vtx = minusmin(vtx00.vtx, vtx00.minx, vtx00.miny, vtx00.minz);
    vtx00 = voxlist{};
    watch.lap(&stagetimes::shift);

    bytelist buf = voxbytes(cv, sizex, sizey, sizez, vtx);
    vtx = std::vector<voxel>{};
    replacefile(voxpath, buf);
    watch.lap(&stagetimes::writing);
    return voxpath;
}

}  // namespace tessmold
