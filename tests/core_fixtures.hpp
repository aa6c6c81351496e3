// Small helpers shared by the conversion core's tests: scratch directories, pictures written
// with Magick++, files read back, and a parsed VOX file.
#pragma once

#include "tessmold.hpp"

#include <Magick++.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace coretest {

namespace fs = std::filesystem;
using tessmold::colour;

// A fresh directory per test, removed afterwards.
class scratch : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override
    {
        Magick::InitializeMagick(nullptr);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = fs::temp_directory_path() / ("tessmold-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // Names of the files in the scratch directory.
    std::vector<std::string> listing() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Writes a width x height RGBA picture as a 32-bit PNG, pixels row by row from the top.
inline void writepng(const std::string& path, int width, int height, const std::vector<colour>& pixels)
{
    std::vector<std::uint8_t> bytes;
    for (const colour& c : pixels) bytes.insert(bytes.end(), c.begin(), c.end());
    Magick::Image image(width, height, "RGBA", Magick::CharPixel, bytes.data());
    image.write("PNG32:" + path);
}

// A picture of three views side by side, each w1 x height in one colour.
inline void writeviews(const std::string& path, int w1, int height, colour front, colour right, colour rear)
{
    std::vector<colour> px;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 3 * w1; ++x) px.push_back(x < w1 ? front : x < 2 * w1 ? right : rear);
    writepng(path, 3 * w1, height, px);
}

// Over paths, not narrow strings: on Windows a narrow string cannot name a file beyond ASCII.
inline std::string readbytes(const fs::path& path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline void writebytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

inline std::uint32_t u32at(const std::string& b, size_t off)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b.at(off + i));
    return v;
}

// A VOX file as this core writes it, checked for its fixed layout while parsed.
struct voxfile {
    std::uint32_t sizex = 0, sizey = 0, sizez = 0;
    std::vector<std::array<int, 4>> voxels;  // x, y, z, colour index
    std::vector<colour> palette;             // 256 entries
};

inline voxfile parsevox(const std::string& b)
{
    voxfile v;
    EXPECT_GE(b.size(), 1096u);
    if (b.size() < 1096) return v;
    EXPECT_EQ(b.substr(0, 4), "VOX ");
    EXPECT_EQ(u32at(b, 4), 150u);
    EXPECT_EQ(b.substr(8, 4), "MAIN");
    EXPECT_EQ(u32at(b, 12), 0u);
    EXPECT_EQ(u32at(b, 16), b.size() - 20);
    EXPECT_EQ(b.substr(20, 4), "SIZE");
    EXPECT_EQ(u32at(b, 24), 12u);
    EXPECT_EQ(u32at(b, 28), 0u);
    v.sizex = u32at(b, 32), v.sizey = u32at(b, 36), v.sizez = u32at(b, 40);
    EXPECT_EQ(b.substr(44, 4), "XYZI");
    std::uint32_t n = u32at(b, 56);
    EXPECT_EQ(u32at(b, 48), 4 * n + 4);
    EXPECT_EQ(u32at(b, 52), 0u);
    EXPECT_EQ(b.size(), 4 * static_cast<size_t>(n) + 1096);
    if (b.size() != 4 * static_cast<size_t>(n) + 1096) return v;
    for (std::uint32_t k = 0; k < n; ++k) {
        size_t o = 60 + 4 * k;
        v.voxels.push_back({static_cast<unsigned char>(b[o]), static_cast<unsigned char>(b[o + 1]),
                            static_cast<unsigned char>(b[o + 2]), static_cast<unsigned char>(b[o + 3])});
    }
    size_t r = 60 + 4 * static_cast<size_t>(n);
    EXPECT_EQ(b.substr(r, 4), "RGBA");
    EXPECT_EQ(u32at(b, r + 4), 1024u);
    EXPECT_EQ(u32at(b, r + 8), 0u);
    for (int i = 0; i < 256; ++i) {
        size_t o = r + 12 + 4 * i;
        v.palette.push_back({static_cast<std::uint8_t>(b[o]), static_cast<std::uint8_t>(b[o + 1]),
                             static_cast<std::uint8_t>(b[o + 2]), static_cast<std::uint8_t>(b[o + 3])});
    }
    return v;
}

// A conversion whose colour table holds exactly these colours, as indices 1, 2, 3 ...
inline tessmold::conversion withcolours(const std::vector<colour>& colours, int widthverge = 1,
                                        bool removehide = false)
{
    tessmold::conversion cv;
    cv.widthverge = widthverge;
    cv.removehide = removehide;
    for (const colour& c : colours) {
        cv.table.col[tessmold::colourkey(c)] = static_cast<int>(cv.table.colindex.size()) + 1;
        cv.table.colindex.push_back(c);
    }
    return cv;
}

// A grid of the given sizes with every cell set to `fill`.
inline tessmold::grid filledgrid(int xlen, int ylen, int zlen, std::uint8_t fill)
{
    tessmold::grid g = tessmold::makegrid(xlen, ylen, zlen);
    std::fill(g.cells.get(), g.cells.get() + g.size(), fill);
    return g;
}

// The VOX file content as one run of bytes.
inline tessmold::bytelist joined(const tessmold::voxfilebytes& f)
{
    tessmold::bytelist b = f.head;
    auto records = tessmold::recordbytes(f.voxels);
    b.insert(b.end(), records.begin(), records.end());
    b.insert(b.end(), f.tail.begin(), f.tail.end());
    return b;
}

inline std::vector<std::uint8_t> cellsof(const tessmold::grid& g)
{
    return {g.cells.get(), g.cells.get() + g.size()};
}

}  // namespace coretest
