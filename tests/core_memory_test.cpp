// mainfunc and memory: the work follows the model, not the picture, and running out of memory
// is a tessmold::error like any other failure.
//
// This program replaces operator new to see the size of every allocation and to fail those
// above a cap; it runs on its own so that no other test shares the replacement.
#include "core_fixtures.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> cap{0};      // allocations above this many bytes fail; 0: none fail
std::atomic<std::size_t> largest{0};  // the largest allocation asked for since the last reset

}  // namespace

void* operator new(std::size_t n)
{
    std::size_t l = largest.load();
    while (n > l && !largest.compare_exchange_weak(l, n)) {
    }
    std::size_t c = cap.load();
    if (c != 0 && n > c) throw std::bad_alloc();
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace coretest;
using namespace tessmold;

namespace {

// Allocations above `bytes` fail while it lives; it starts counting the largest afresh.
struct capped {
    explicit capped(std::size_t bytes) { largest = 0, cap = bytes; }
    ~capped() { cap = 0; }
};

class memory : public scratch {
protected:
    // mainfunc under the cap; returns its error's message, "" when it converted.
    std::string convertcapped(const std::string& pic, int w1, std::size_t bytes)
    {
        capped c(bytes);
        try {
            mainfunc(pic, path("out.vox"), w1, 1, false);
            return "";
        } catch (const error& e) {
            return e.what();
        }
    }
};

const colour red{255, 0, 0, 255}, clear{0, 0, 0, 0};

// A tall opaque picture is refused from its views alone: no allocation comes near one whole
// grid (w1 x height x w1 bytes), only the picture's own pixels.
TEST_F(memory, tallOpaquePictureIsRefusedBeforeAnyGrid)
{
    const int w1 = 64, h = 600;
    writeviews(path("tall.png"), w1, h, red, red, red);
    const std::size_t picturebytes = 3 * w1 * h * 4, gridbytes = static_cast<std::size_t>(w1) * h * w1;
    const std::string what = convertcapped(path("tall.png"), w1, 2 * picturebytes);
    EXPECT_NE(what.find("over 256 voxels"), std::string::npos) << what;
    EXPECT_LT(largest.load(), gridbytes / 2);
    EXPECT_FALSE(fs::exists(path("out.vox")));
}

// A tall picture whose solid part is small converts with grids of that part's size.
TEST_F(memory, tallPictureWithSmallSolidPartConverts)
{
    const int w1 = 64, h = 2000, top = 1500, rows = 10;
    std::vector<colour> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 3 * w1; ++x) px.push_back(y >= top && y < top + rows && x % w1 >= 8 ? red : clear);
    writepng(path("tall.png"), 3 * w1, h, px);
    const std::size_t picturebytes = 3 * w1 * h * 4;
    EXPECT_EQ(convertcapped(path("tall.png"), w1, 2 * picturebytes), "");
    voxfile v = parsevox(readbytes(path("out.vox")));
    // Front columns 8..63 are grid x 0..55, rear columns 8..63 grid x 8..63: x 8..55 meet.
    EXPECT_EQ((std::array{v.sizex, v.sizey, v.sizez}), (std::array{48u, 56u, 10u}));
    EXPECT_EQ(v.voxels.size(), 48u * 56u * 10u);
    // The grids covered the box, 48 x 10 x 56 cells, not 64 x 2000 x 64.
    EXPECT_LT(largest.load(), picturebytes + 1);
}

// Memory running out inside mainfunc is a tessmold::error, and nothing is written.
TEST_F(memory, outOfMemoryIsAnError)
{
    const int w1 = 64;
    writeviews(path("cube.png"), w1, w1, red, red, red);  // grids of 256 KiB, pixels of 48 KiB
    writebytes(path("out.vox"), "former content");
    const auto before = listing();
    const std::string what = convertcapped(path("cube.png"), w1, 64 * 1024);
    EXPECT_NE(what.find("out of memory"), std::string::npos) << what;
    EXPECT_EQ(readbytes(path("out.vox")), "former content");
    EXPECT_EQ(listing(), before);
    // The same conversion without the cap succeeds: the cap was the only cause.
    EXPECT_EQ(convertcapped(path("cube.png"), w1, 0), "");
    EXPECT_EQ(parsevox(readbytes(path("out.vox"))).voxels.size(), 64u * 64u * 64u);
}

}  // namespace
