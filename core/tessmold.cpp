// tessmold.cpp: the conversion core, from the picture file to the VOX file.
#include "tessmold.hpp"

#include "files.hpp"
#include "octree.hpp"
#include "picture.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

namespace tessmold {

// ---- picture and colour table ---------------------------------------------------------------

picture imgload(const std::string& fname)
{
    picture pic = decodergba(readfile(fname));
    reducecolours(pic.rgba);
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

// solid[cid] is 1 when geta of cid is greater than limitalpha; looked up once per index.
static std::array<std::uint8_t, 256> solidtable(const conversion& cv)
{
    std::array<std::uint8_t, 256> solid{};
    for (int cid = 0; cid <= static_cast<int>(cv.table.colindex.size()) && cid < 256; ++cid)
        solid[cid] = geta(cv, cid) > cv.limitalpha;
    return solid;
}

// ---- view grids -----------------------------------------------------------------------------

grid::grid(const grid& g)
    : zlen(g.zlen), ylen(g.ylen), xlen(g.xlen), cells(std::make_unique_for_overwrite<std::uint8_t[]>(g.size()))
{
    if (g.size() != 0) std::memcpy(cells.get(), g.cells.get(), g.size());
}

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

// Both passes turn their copy of ary1 into the result: every kept cell keeps ary1's colour and
// every other cell becomes 0, then the verges take ary2's colour. Each cell is read before it
// is written and nothing else reads it, so the result can share ary1's block. A kept cell
// holds a solid, so non-zero, index: in the result "kept" and "non-zero" are the same.

grid check3dij(const conversion& cv, grid ary1, const grid& ary2, int xlen, int ylen, int zlen,
               std::span<const xbeyond> beyond)
{
    const auto solid = solidtable(cv);
    const int wv = cv.widthverge;
    grid res = std::move(ary1);
    for (int z = 0; z < zlen; ++z) {
        for (int y = 0; y < ylen; ++y) {
            const std::uint8_t* a2 = ary2.row(z, y);
            std::uint8_t* r = res.row(z, y);
            for (int x = 0; x < xlen; ++x) r[x] = solid[r[x]] & solid[a2[x]] ? r[x] : 0;
            if (wv <= 0) continue;
            const xbeyond out = beyond.empty() ? xbeyond{} : beyond[y];
            // Head verge: the first wv kept cells of the line, counting those left of the grid.
            for (int x = 0, vergecount = out.keptbefore; x < xlen && vergecount < wv; ++x)
                if (r[x] != 0) r[x] = a2[x], ++vergecount;
            // Tail verge, after the head so that it wins where they meet: the wv positions
            // ending at the line's last kept one, which may lie right of the grid.
            int rx = xlen - 1;
            while (rx >= 0 && r[rx] == 0) --rx;
            if (rx < 0) continue;
            rx = std::max(rx, out.lastafter);
            for (int x = std::max(0, rx - wv + 1); x <= std::min(rx, xlen - 1); ++x)
                if (r[x] != 0) r[x] = a2[x];
        }
    }
    return res;
}

// The z scan lines run across the pages; to read memory in order, each row y is walked page by
// page, with the last kept page of every line x in rz[x].
// Head verge of a z scan line: its cells keep the first grid's colour (the colour the first
// pass gave them), so it needs no counting; only the tail verge takes the rear view's colour.
grid check3dijk(const conversion& cv, grid ary1, const grid& ary2, int xlen, int ylen, int zlen)
{
    const auto solid = solidtable(cv);
    const int wv = cv.widthverge;
    grid res = std::move(ary1);
    std::vector<int> rz(std::max(xlen, 0));
    for (int y = 0; y < ylen; ++y) {
        std::fill(rz.begin(), rz.end(), -1);
        for (int z = 0; z < zlen; ++z) {
            const std::uint8_t* a2 = ary2.row(z, y);
            std::uint8_t* r = res.row(z, y);
            for (int x = 0; x < xlen; ++x) {
                bool kept = solid[r[x]] & solid[a2[x]];
                r[x] = kept ? r[x] : 0;
                rz[x] = kept ? z : rz[x];
            }
        }
        if (wv <= 0) continue;
        // Tail verges of all lines of this row, page by page: line x covers the pages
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

// ---- the model's bounding box ---------------------------------------------------------------

modelbox modelbounds(const conversion& cv, const view& front, const view& right, const view& rear)
{
    const int xlen = front.width, ylen = front.height, zlen = right.width;
    auto solid = [&cv](const view& v, int y, int column) { return v.pixel(y, column)[3] > cv.limitalpha; };
    modelbox b;
    b.x0 = xlen, b.y0 = ylen, b.z0 = zlen;
    std::vector<int> lastfront(std::max(ylen, 0), -1);  // per row, the last grid x solid in the front view
    for (int y = 0; y < ylen; ++y) {
        int zfirst = -1, zlast = -1;
        for (int z = 0; z < zlen; ++z)
            if (solid(right, y, z)) zlast = z, zfirst = zfirst < 0 ? z : zfirst;
        if (zfirst < 0) continue;  // no line of this row keeps a cell, whatever the front
        int xfirst = -1, xlast = -1;
        for (int x = 0; x < xlen; ++x) {
            if (!solid(front, y, xlen - 1 - x)) continue;
            lastfront[y] = x;
            if (solid(rear, y, x)) xlast = x, xfirst = xfirst < 0 ? x : xfirst;
        }
        if (xfirst < 0) continue;
        b.x0 = std::min(b.x0, xfirst), b.x1 = std::max(b.x1, xlast);
        b.y0 = std::min(b.y0, y), b.y1 = y;
        b.z0 = std::min(b.z0, zfirst), b.z1 = std::max(b.z1, zlast);
    }
    if (b.x1 < b.x0) return modelbox{};
    for (int y = b.y0; y <= b.y1; ++y) {
        xbeyond out;
        for (int x = 0; x < b.x0; ++x) out.keptbefore += solid(front, y, xlen - 1 - x);
        if (lastfront[y] > b.x1) out.lastafter = lastfront[y] - b.x0;
        b.beyond.push_back(out);
    }
    return b;
}

// ---- voxel extraction -----------------------------------------------------------------------

// Eight consecutive bytes as one word, for testing or combining eight cells at once.
static std::uint64_t eightat(const std::uint8_t* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

voxlist voxmake(const conversion& cv, const grid& ck3d, int xlen, int ylen, int zlen)
{
    const auto solid = solidtable(cv);
    const size_t page = static_cast<size_t>(std::max(ylen, 0)) * std::max(xlen, 0);
    voxlist out;
    if (!cv.removehide) {  // then every solid cell is a voxel: size the list once
        size_t count = 0;
        for (size_t i = 0; i < ck3d.size(); ++i) count += solid[ck3d.cells[i]];
        out.vtx.reserve(count);
    }
    // Solidity of the pages z - 1, z and z + 1, each cell looked up once, and of the row's cells
    // that become voxels.
    std::vector<std::uint8_t> planes(3 * page), shown(std::max(xlen, 0));
    auto plane = [&](int z) { return planes.data() + static_cast<size_t>(z % 3) * page; };
    auto fillplane = [&](int z) {
        const std::uint8_t* c = ck3d.row(z, 0);
        std::uint8_t* p = plane(z);
        for (size_t i = 0; i < page; ++i) p[i] = solid[c[i]];
    };
    if (zlen > 0) fillplane(0);
    for (int z = 0; z < zlen; ++z) {
        if (z + 1 < zlen) fillplane(z + 1);
        for (int y = 0; y < ylen; ++y) {
            const std::uint8_t* c = ck3d.row(z, y);
            const std::uint8_t* s = plane(z) + static_cast<size_t>(y) * xlen;
            const std::uint8_t* keep = s;
            // Hidden: off the outer layer with all six face neighbours solid, judged on the grid
            // as it came, so removal does not cascade.
            if (cv.removehide && z > 0 && z < zlen - 1 && y > 0 && y < ylen - 1 && xlen > 2) {
                const std::uint8_t* below = plane(z - 1) + static_cast<size_t>(y) * xlen;
                const std::uint8_t* above = plane(z + 1) + static_cast<size_t>(y) * xlen;
                shown[0] = s[0], shown[xlen - 1] = s[xlen - 1];
                int x = 1;
                for (; x + 8 < xlen; x += 8) {  // eight cells at a time, one byte each
                    std::uint64_t hidden = eightat(below + x) & eightat(above + x) & eightat(s + x - xlen) &
                                           eightat(s + x + xlen) & eightat(s + x - 1) & eightat(s + x + 1);
                    std::uint64_t visible = eightat(s + x) & ~hidden;
                    std::memcpy(&shown[x], &visible, 8);
                }
                for (; x < xlen - 1; ++x)
                    shown[x] = s[x] & !(below[x] & above[x] & s[x - xlen] & s[x + xlen] & s[x - 1] & s[x + 1]);
                keep = shown.data();
            }
            const int y1 = zlen - 1 - z, z1 = ylen - 1 - y;
            int firstx = -1, lastx = -1;
            for (int x = 0; x < xlen; ++x) {
                if (!keep[x]) {
                    // Hollow models are mostly empty rows: skip eight cells at a time.
                    while (x + 8 < xlen && eightat(keep + x + 1) == 0) x += 8;
                    continue;
                }
                out.vtx.push_back({static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y1),
                                   static_cast<std::uint8_t>(z1), c[x]});
                if (firstx < 0) firstx = x;
                lastx = x;
            }
            if (firstx < 0) continue;
            out.minx = std::min(out.minx, firstx), out.maxx = std::max(out.maxx, lastx);
            out.miny = std::min(out.miny, y1), out.maxy = std::max(out.maxy, y1);
            out.minz = std::min(out.minz, z1), out.maxz = std::max(out.maxz, z1);
        }
    }
    return out;
}

std::vector<voxel> minusmin(std::vector<voxel> vtx, int minx, int miny, int minz)
{
    for (voxel& v : vtx) {
        v.x = static_cast<std::uint8_t>(v.x - minx);
        v.y = static_cast<std::uint8_t>(v.y - miny);
        v.z = static_cast<std::uint8_t>(v.z - minz);
    }
    return vtx;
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

// Steps in file order: the head (magic, MAIN, SIZE, XYZI up to its voxel count), the voxel
// records, the tail (RGBA with the palette).

static void writeheader(bytelist& head, std::int64_t numvoxels)
{
    append(head, tobary(vox_magic));
    append(head, bytes16('I', vox_version));
    append(head, tobary(chunk_main));
    append(head, bytes16('I', 0));
    append(head, bytes16('I', 4 * numvoxels + vox_fixedbytes - 20));  // everything after MAIN's header
}

static void writesize(bytelist& head, std::int64_t sizex, std::int64_t sizey, std::int64_t sizez)
{
    append(head, tobary2(12, chunk_size));
    append(head, bytes16('I', sizex));
    append(head, bytes16('I', sizey));
    append(head, bytes16('I', sizez));
}

static void writevoxelcount(bytelist& head, std::int64_t numvoxels)
{
    append(head, tobary2(4 * numvoxels + 4, chunk_xyzi));
    append(head, bytes16('I', numvoxels));
}

static void writepalette(bytelist& tail, const conversion& cv)
{
    append(tail, tobary2(1024, chunk_rgba));
    const int entries = static_cast<int>(cv.table.colindex.size());
    for (int i = 0; i < 256; ++i) {
        colour c = i < entries ? getrgba(cv, i + 1) : colour{0, 0, 0, 0};
        for (std::uint8_t component : c) putnumber(tail, 'B', component);
    }
}

// Voxel coordinates are single bytes: a model may span 256 cells along each axis at most.
static void checkmodelsize(std::int64_t sizex, std::int64_t sizey, std::int64_t sizez)
{
    if (sizex > 256 || sizey > 256 || sizez > 256)
        throw error("model over 256 voxels along an axis: " + std::to_string(sizex) + " x " +
                    std::to_string(sizey) + " x " + std::to_string(sizez));
}

voxfilebytes voxbytes(const conversion& cv, std::int64_t sizex, std::int64_t sizey, std::int64_t sizez,
                      std::vector<voxel> vtx)
{
    checkmodelsize(sizex, sizey, sizez);
    const std::int64_t numvoxels = static_cast<std::int64_t>(vtx.size());
    voxfilebytes file;
    writeheader(file.head, numvoxels);
    writesize(file.head, sizex, sizey, sizez);
    writevoxelcount(file.head, numvoxels);
    // Every field of a voxel is one byte already, so the list is the XYZI records as they are.
    file.voxels = std::move(vtx);
    writepalette(file.tail, cv);
    return file;
}

std::span<const std::uint8_t> recordbytes(const std::vector<voxel>& voxels)
{
    return {reinterpret_cast<const std::uint8_t*>(voxels.data()), voxels.size() * sizeof(voxel)};
}

void writevox(const std::string& voxpath, const voxfilebytes& file)
{
    replacefile(voxpath, {file.head, recordbytes(file.voxels), file.tail});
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

// Columns [column, column + width) and rows [row, row + height) of a view.
view cut(const view& v, int column, int width, int row, int height)
{
    return {v.pic, v.first + column, width, height, v.top + row};
}

std::string convert(const std::string& picpath, const std::string& voxpath, int w1, int d1,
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
    int img1w = imgfront.width, img2w = imgright.width;
    if (img2w == 0) {
        if (w1 < 1) throw error("front width below 1: " + std::to_string(w1));
        throw error("picture narrower than three front widths: " + std::to_string(imgbufpic.width) +
                    " columns for a front width of " + std::to_string(w1));
    }
    if (imgrear.width < img1w)
        throw error("picture narrower than three front widths: the rear view has " +
                    std::to_string(imgrear.width) + " of " + std::to_string(img1w) + " columns");

    // The model decides the work: the grids cover only the box of the cells that can be kept,
    // and a model that cannot be written is refused before any grid exists.
    const modelbox box = modelbounds(cv, imgfront, imgright, imgrear);
    if (box.empty()) throw error("no solid voxel: no cell is solid in all three views");
    checkmodelsize(box.xlen(), box.zlen(), box.ylen());  // VOX x, y, z are grid x, z, y
    const int xlen = box.xlen(), ylen = box.ylen(), zlen = box.zlen();
    // The front view is mirrored: grid x0 .. x1 are its columns img1w - 1 - x1 .. img1w - 1 - x0.
    grid imgi3d = img3di(cv, cut(imgfront, img1w - 1 - box.x1, xlen, box.y0, ylen), xlen, ylen, zlen);
    grid imgj3d = img3dj(cv, cut(imgright, box.z0, zlen, box.y0, ylen), xlen, ylen, zlen);
    grid imgk3d = img3dk(cv, cut(imgrear, box.x0, xlen, box.y0, ylen), xlen, ylen, zlen);
    imgbufpic = picture{};
    watch.lap(&stagetimes::grids);

    // Each grid is released, or lent to the next result, as soon as nothing reads it again.
    grid ck3dij = check3dij(cv, std::move(imgi3d), imgj3d, xlen, ylen, zlen, box.beyond);
    imgj3d = grid{};
    grid ck3d = check3dijk(cv, std::move(ck3dij), imgk3d, xlen, ylen, zlen);
    imgk3d = grid{};
    watch.lap(&stagetimes::carving);

    voxlist vtx00 = voxmake(cv, ck3d, xlen, ylen, zlen);
    ck3d = grid{};
    watch.lap(&stagetimes::extraction);
    if (vtx00.vtx.empty()) throw error("no solid voxel: no cell is solid in all three views");
    std::int64_t sizex = vtx00.maxx - vtx00.minx + 1, sizey = vtx00.maxy - vtx00.miny + 1,
                 sizez = vtx00.maxz - vtx00.minz + 1;
    checkmodelsize(sizex, sizey, sizez);  // before the shift, which is exact only then

    std::vector<voxel> vtx = minusmin(std::move(vtx00.vtx), vtx00.minx, vtx00.miny, vtx00.minz);
    watch.lap(&stagetimes::shift);

    voxfilebytes file = voxbytes(cv, sizex, sizey, sizez, std::move(vtx));
    watch.lap(&stagetimes::writing);
    writevox(voxpath, file);
    watch.lap(&stagetimes::file);
    return voxpath;
}

}  // namespace

std::string mainfunc(const std::string& picpath, const std::string& voxpath, int w1, int d1,
                     bool removehide)
{
    return mainfunc(picpath, voxpath, w1, d1, removehide, nullptr);
}

// Every failure reaches the caller as tessmold::error: running out of memory and the image
// library's own exceptions too. The file is written last, so a failure before leaves the disk
// as it was.
std::string mainfunc(const std::string& picpath, const std::string& voxpath, int w1, int d1,
                     bool removehide, stagetimes* times)
{
    try {
        return convert(picpath, voxpath, w1, d1, removehide, times);
    } catch (const error&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw error("out of memory: the picture is too large to convert");
    } catch (const std::exception& e) {
        throw error(std::string("conversion failed: ") + e.what());
    } catch (...) {
        throw error("conversion failed");
    }
}

}  // namespace tessmold
