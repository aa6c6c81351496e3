// fuzz_mainfunc: any bytes as the picture file of a whole conversion. mainfunc must write a VOX
// file or throw tessmold::error, and leave no other file behind.
//
// The request comes from a hash of the bytes, so that every input keeps one request and the
// seeds (pictures 12 columns wide) mostly convert: w1 1 to 4, now and then 255 (too narrow);
// d1 -1 to 2; removehide on or off.
#include "tessmold.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string workdirname()
{
    return "fuzz_mainfunc-" + std::to_string(::getpid());
}

// At the end of a run; after a finding (abort) the directory stays.
void removeworkdir()
{
    std::error_code ec;
    const fs::path tmp = fs::temp_directory_path(ec);
    if (!ec) fs::remove_all(tmp / workdirname(), ec);
}

// A directory of this process's own for the picture and the VOX file.
const fs::path& workdir()
{
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / workdirname();
        fs::create_directories(d);
        std::atexit(removeworkdir);
        return d;
    }();
    return dir;
}

std::uint32_t hashof(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
    return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path pic = workdir() / "in.pic", vox = workdir() / "out.vox";
    if (std::FILE* f = std::fopen(pic.c_str(), "wb")) {
        if (size != 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        std::abort();
    }
    const std::uint32_t h = hashof(data, size);
    const int w1 = h % 16 == 0 ? 255 : 1 + static_cast<int>((h >> 4) % 4);
    const int d1 = static_cast<int>((h >> 8) % 4) - 1;
    const bool removehide = (h >> 12) & 1;
    bool converted = false;
    try {
        converted = tessmold::mainfunc(pic.string(), vox.string(), w1, d1, removehide) == vox.string();
    } catch (const tessmold::error&) {
    }
    // A conversion writes its file and nothing else; a failure writes nothing.
    std::error_code ec;
    if (fs::exists(vox, ec) != converted) std::abort();
    fs::remove(vox, ec);
    for (const auto& e : fs::directory_iterator(workdir()))
        if (e.path() != pic) std::abort();
    return 0;
}
