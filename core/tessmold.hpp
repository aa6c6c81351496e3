// tessmold.hpp: the conversion core.
//
// Turns one picture holding three views of an object side by side (front, right side, rear,
// each w1 pixels wide, left to right) into a voxel model carved from the three silhouettes,
// coloured from the views, and writes it as a VOX file (version 150; chunks MAIN, SIZE, XYZI,
// RGBA). Every pixel row of the picture becomes one layer of the model.
//
// How to use it:
//
//   1. Link the CMake target `tessmold` and include "tessmold.hpp".
//   2. Call mainfunc(picpath, voxpath, w1, d1, removehide):
//        picpath    the picture file (any raster format: PNG, JPEG, GIF, BMP, TIFF, WebP, ...);
//        voxpath    the VOX file to write; an existing file is replaced;
//        w1         front width in pixels, 1 or more; the picture needs at least 3 * w1 columns;
//        d1         verge width: how many cells at the ends of each scan line take the right or
//                   rear view's colour (1 is the usual; 0 or less turns that off);
//        removehide drop the voxels that are enclosed on all six faces.
//   3. It returns voxpath once the file is written and closed. The whole file is built in memory
//      first, then written by replacefile (core/files.hpp): to a temporary file beside voxpath,
//      renamed over it when complete. A link at voxpath keeps its link and its target is
//      written; a file the caller may not write, a folder, a named pipe, a device or a socket
//      is refused. SIGXFSZ is ignored while the file is written, so a file-size limit fails
//      the conversion instead of killing the process.
//   4. Any failure throws tessmold::error, running out of memory and image library failures
//      included; what() says what failed. The disk is then as it was: no file is left behind
//      and an existing voxpath keeps its content. The one exception: a writable voxpath in a
//      folder where the caller may make no new file is written in place, and a write failing
//      there (a full disk) leaves it holding part of the new content.
//
// The stages, declared below, can also be run one by one (tests, benchmarks), in the order
// mainfunc runs them:
//
//   1. conversion cv{d1, 31, removehide}; picture pic = imgload(picpath);
//      cv.table = getpalette(pic);                      numbers the colours, index 0 = empty
//   2. cut pic into views of whole columns: front [0, w1), right [w1, 2 w1), rear [2 w1, width);
//      modelbounds finds the box of the cells the carving can keep, before any grid exists;
//      mainfunc refuses an empty box and one over 256 along an axis there;
//   3. img3di, img3dj, img3dk make one grid from each view; called with whole views and sizes
//      w1 x height x w1 they build the whole grids, and mainfunc calls them with views cut to
//      the box (view::top, view::first) and the box's sizes, which gives the same model;
//   4. check3dij(front, right), then check3dijk(that, rear) carve them into one grid; a cut
//      grid's first pass takes modelbox::beyond for the verges of its x scan lines;
//   5. voxmake lists its solid cells as voxels with their bounding box; minusmin moves them to
//      the origin; the model's sizes are max - min + 1;
//   6. voxbytes builds the file's bytes; writevox writes them to voxpath.
//
// Nothing is kept between calls: each conversion owns everything it builds, and every buffer
// here is owned by the struct that holds it. Values pass by value where a stage may reuse the
// block it is given (a grid, a voxel list) and by const reference where it only reads.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessmold {

// Every failure of a conversion is one of these; the message says what failed.
struct error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---- VOX file layout ------------------------------------------------------------------------

// Four ASCII characters naming a chunk (or the file's magic).
struct chunkid {
    char c1, c2, c3, c4;  // in reading order
};

inline constexpr chunkid vox_magic{'V', 'O', 'X', ' '};  // first four bytes of every VOX file
inline constexpr chunkid chunk_main{'M', 'A', 'I', 'N'};  // holds the other three as children
inline constexpr chunkid chunk_size{'S', 'I', 'Z', 'E'};  // model size along x, y, z
inline constexpr chunkid chunk_xyzi{'X', 'Y', 'Z', 'I'};  // voxel count, then x, y, z, index each
inline constexpr chunkid chunk_rgba{'R', 'G', 'B', 'A'};  // 256 palette entries r, g, b, a

inline constexpr std::uint32_t vox_version = 150;     // written after the magic
inline constexpr std::uint32_t vox_fixedbytes = 1096;  // file length less 4 bytes per voxel

// ---- pictures and colours -------------------------------------------------------------------

// One colour: red, green, blue, alpha, each 0..255. Equal only when all four are.
using colour = std::array<std::uint8_t, 4>;

// The reduced picture (`imgbufpic`).
struct picture {
    int width = 0;                   // columns
    int height = 0;                  // rows
    std::vector<std::uint8_t> rgba;  // height * width * 4 bytes, row 0 at the top, r g b a
    const std::uint8_t* pixel(int row, int column) const
    {
        return rgba.data() + (static_cast<size_t>(row) * width + column) * 4;
    }
};

// A range of whole columns of a picture, and of its rows; read-only, the picture owns the pixels.
struct view {
    const picture* pic = nullptr;  // the picture it looks into
    int first = 0;                 // picture column of the view's column 0
    int width = 0;                 // columns; 0 for an empty view
    int height = 0;                // rows: the picture's height, or fewer for a view cut to the model
    int top = 0;                   // picture row of the view's row 0
    const std::uint8_t* pixel(int row, int column) const { return pic->pixel(top + row, first + column); }
};

// Colour table: index 1, 2, 3 ... for each distinct colour in order of first appearance
// (rows from the top, each row from the left); index 0 means empty.
struct colourtable {
    std::unordered_map<std::uint32_t, int> col;  // colour (packed by colourkey) to its index
    std::vector<colour> colindex;                // entry k is the colour of index k + 1
};

// The shared state of one conversion; made anew by each mainfunc call.
struct conversion {
    int widthverge = 1;       // verge width d1; 0 or less: no verge colouring
    int limitalpha = 31;      // a colour is solid when its alpha is greater than this
    bool removehide = false;  // drop voxels enclosed on all six faces
    colourtable table;        // from getpalette; only read afterwards
};

// Stage timings in seconds, filled in by mainfunc when asked for (benchmarks).
struct stagetimes {
    double load = 0;        // imgload: read, decode, colour reduction
    double palette = 0;     // getpalette
    double grids = 0;       // img3di, img3dj, img3dk
    double carving = 0;     // check3dij, check3dijk
    double extraction = 0;  // voxmake
    double shift = 0;       // minusmin
    double writing = 0;     // voxbytes: the VOX file in memory
    double file = 0;        // writevox: the temporary file written, renamed over voxpath
};

// Reads the picture file whole, decodes it from memory (decodergba of picture.hpp: raster
// formats only, pixels as stored, within its size, memory and time limits), reduces it to at
// most 255 colours (reducecolours of octree.hpp: alpha included, no dithering, solidity kept)
// and returns its RGBA pixels.
picture imgload(const std::string& fname);

// Numbers every colour of the picture, in order of first appearance.
colourtable getpalette(const picture& imgbufpic);

// The colour of one pixel (its four bytes).
colour tocol(const std::uint8_t* cnd);

// The key of a colour in colourtable::col: r | g << 8 | b << 16 | a << 24.
inline std::uint32_t colourkey(const colour& c)
{
    return c[0] | c[1] << 8 | c[2] << 16 | static_cast<std::uint32_t>(c[3]) << 24;
}

// Index 1..N of a colour of the table; throws for a colour that is not in it.
int getcolindex(const conversion& cv, const colour& c);

// Alpha of index cid, 0 for index 0; throws for an index past the table.
int geta(const conversion& cv, int cid);

// Colour of index cid, (0, 0, 0, 0) for index 0; throws for an index past the table.
colour getrgba(const conversion& cv, int cid);

// ---- colour-index grids ---------------------------------------------------------------------

// zlen pages of ylen rows of xlen colour indices, addressed [z][y][x], in one block.
// x runs along the front view from its right edge, y down the picture rows, z across the right
// view from its left edge (the depth).
struct grid {
    int zlen = 0;                            // pages; 0 for a grid without pages
    int ylen = 0;                            // rows per page
    int xlen = 0;                            // cells per row
    std::unique_ptr<std::uint8_t[]> cells;   // zlen * ylen * xlen cells, owned by the grid
    grid() = default;
    grid(grid&&) = default;
    grid& operator=(grid&&) = default;
    grid(const grid& g);  // a copy has cells of its own
    grid& operator=(const grid& g) { return *this = grid(g); }
    size_t size() const { return static_cast<size_t>(zlen) * ylen * xlen; }
    size_t rowstart(int z, int y) const { return (static_cast<size_t>(z) * ylen + y) * xlen; }
    std::uint8_t* row(int z, int y) { return cells.get() + rowstart(z, y); }
    const std::uint8_t* row(int z, int y) const { return cells.get() + rowstart(z, y); }
    std::uint8_t& at(int z, int y, int x) { return row(z, y)[x]; }
    std::uint8_t at(int z, int y, int x) const { return row(z, y)[x]; }
};

// A grid of the given sizes whose cells are not yet written.
grid makegrid(int xlen, int ylen, int zlen);

// Extrudes the front view along z, mirrored: cell (z, y, x) takes pixel (y, xlen - 1 - x).
grid img3di(const conversion& cv, const view& img2d, int xlen, int ylen, int zlen);
// Extrudes the right view along x: cell (z, y, x) takes pixel (y, z).
grid img3dj(const conversion& cv, const view& img2d, int xlen, int ylen, int zlen);
// Extrudes the rear view along z: cell (z, y, x) takes pixel (y, x). Throws when the view has
// fewer than xlen columns (a picture narrower than three front widths).
grid img3dk(const conversion& cv, const view& img2d, int xlen, int ylen, int zlen);

// The carving passes take their first grid as a copy and overwrite every cell of it with the
// result, so the grids a caller keeps are left unchanged; a first grid moved in lends its
// block to the result.
//
// What lies beyond the two x ends of a grid cut out of a wider one, on the x scan lines of one
// row y. The verges of an x scan line depend on the whole line, so the first carving pass needs
// this to carve a cut grid as it would carve the whole one. In the pipeline every line of a row
// with a kept cell inside the cut has the same cells beyond it (the right view's pixel repeats
// along the line, so the front view alone decides which cells it keeps).
struct xbeyond {
    int keptbefore = 0;  // kept cells of the line left of x 0
    int lastafter = -1;  // the line's last kept position when it lies right of xlen - 1, else -1
};

// First carving pass: keeps the cells solid in the front and the right grid, with the right
// view's colour on both verges of every x scan line. `beyond` is empty for a whole grid, or
// holds one entry per row y of a cut grid.
grid check3dij(const conversion& cv, grid ary1, const grid& ary2, int xlen, int ylen, int zlen,
               std::span<const xbeyond> beyond = {});
// Second carving pass: keeps the cells of ary1 that are solid in the rear grid too, with the
// rear view's colour on the far verge of every z scan line.
grid check3dijk(const conversion& cv, grid ary1, const grid& ary2, int xlen, int ylen, int zlen);

// ---- the model's bounding box ---------------------------------------------------------------

// The cells that can hold a voxel, in grid axes. Cell (z, y, x) is kept only where the front
// view (mirrored), the rear view and the right view are all solid on row y, so the box follows
// from the views alone; the grids need to cover nothing outside it.
struct modelbox {
    int x0 = 0, x1 = -1;          // grid x, first and last; x1 < x0 when no cell can be kept
    int y0 = 0, y1 = -1;          // grid y (picture rows), first and last
    int z0 = 0, z1 = -1;          // grid z (right view columns), first and last
    std::vector<xbeyond> beyond;  // per row y0..y1: the front view's solid cells outside x0..x1
    bool empty() const { return x1 < x0; }
    int xlen() const { return x1 - x0 + 1; }
    int ylen() const { return y1 - y0 + 1; }
    int zlen() const { return z1 - z0 + 1; }
};

// The box of the cells that the carving of these views keeps, read from their pixels in one
// pass. The grid sizes are the front view's width and height and the right view's width; the
// rear view needs at least the front view's width.
modelbox modelbounds(const conversion& cv, const view& front, const view& right, const view& rear);

// ---- voxels ---------------------------------------------------------------------------------

// One voxel in the VOX file's axes (z points up), in four bytes: a full model has 16 million.
// Each coordinate keeps its low byte only. A model that can be written spans at most 256 cells
// along each axis, so shifting by the exact minima of voxlist recovers it exactly; a wider
// model is refused before the shift.
struct voxel {
    std::uint8_t x;    // grid x
    std::uint8_t y;    // zlen - 1 - grid z
    std::uint8_t z;    // ylen - 1 - grid y
    std::uint8_t cid;  // colour index 1..255
};

// What voxmake returns: the voxels in grid scan order and their bounding box.
struct voxlist {
    std::vector<voxel> vtx;  // one per kept solid cell, owned here
    int minx = 99999999;     // smallest x, y, z; stay 99999999 for an empty list
    int miny = 99999999;
    int minz = 99999999;
    int maxx = 0;            // largest x, y, z; stay 0 for an empty list
    int maxy = 0;
    int maxz = 0;
};

// Lists the solid cells of the carved grid as voxels in scan order (z, y, x ascending),
// dropping the enclosed ones when cv.removehide is set.
voxlist voxmake(const conversion& cv, const grid& ck3d, int xlen, int ylen, int zlen);

// vtx moved by -minx, -miny, -minz (a list passed as an lvalue is copied, not changed; one
// moved in is shifted in place). Exact for a list spanning at most 256 along each axis.
std::vector<voxel> minusmin(std::vector<voxel> vtx, int minx, int miny, int minz);

// ---- VOX bytes ------------------------------------------------------------------------------

using bytelist = std::vector<std::uint8_t>;  // bytes in file order

// n as u32 little-endian ('I') or u8 ('B'); throws when n does not fit.
bytelist bytes16(char t, std::int64_t n);
// The four characters' ASCII codes.
bytelist tobary(char c1, char c2, char c3, char c4);
bytelist tobary(chunkid id);
// A chunk header: id, content size numb, children size 0.
bytelist tobary2(std::int64_t numb, char c1, char c2, char c3, char c4);
bytelist tobary2(std::int64_t numb, chunkid id);

// The whole content of a VOX file, in file order, built before the file is opened.
struct voxfilebytes {
    bytelist head;              // magic, version, MAIN, SIZE with the sizes, XYZI header and count
    std::vector<voxel> voxels;  // the XYZI records: x, y, z, colour index, one byte each
    bytelist tail;              // the RGBA chunk: header and 256 palette entries
};
static_assert(sizeof(voxel) == 4, "a voxel is its four-byte file record");

// The VOX file for the shifted voxels (taken over), the model's sizes and the colour table as
// palette. Throws when a size is negative or above 256 (voxel coordinates are single bytes).
voxfilebytes voxbytes(const conversion& cv, std::int64_t sizex, std::int64_t sizey, std::int64_t sizez,
                      std::vector<voxel> vtx);

// The voxels as the bytes of their file records.
std::span<const std::uint8_t> recordbytes(const std::vector<voxel>& voxels);

// replacefile (core/files.hpp) with the three parts of a VOX file.
void writevox(const std::string& voxpath, const voxfilebytes& file);

// ---- the entry ------------------------------------------------------------------------------

// Converts the three-view picture at `picpath` into the VOX file `voxpath`; returns `voxpath`.
std::string mainfunc(const std::string& picpath, const std::string& voxpath, int w1, int d1,
                     bool removehide);
// The same, filling in *times (when not null) with the time of each stage.
std::string mainfunc(const std::string& picpath, const std::string& voxpath, int w1, int d1,
                     bool removehide, stagetimes* times);

}  // namespace tessmold
