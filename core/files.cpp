// files.cpp: the file-system calls.
#include "files.hpp"

#include "tessmold.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace tessmold {

std::string readfile(const std::string& path)
{
    std::unique_ptr<std::FILE, decltype(&std::fclose)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) throw error("cannot open the picture file " + path + ": " + std::strerror(errno));
    std::string bytes;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) bytes.append(chunk, n);
    if (std::ferror(f.get()))
        throw error("cannot read the picture file " + path + ": " + std::strerror(errno));
    return bytes;
}

bool entryexists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(std::u8string(path.begin(), path.end())), ec);
}

namespace fs = std::filesystem;

// A new file beside `path` under a name no file has yet, so that no other file is written over.
static std::FILE* opentemp(const std::string& path, std::string& tmppath)
{
    fs::path p(path);
    std::error_code ec;
    for (int n = 0; n < 1000; ++n) {
        fs::path t = p.parent_path() / ("." + p.filename().string() + ".tmp" + std::to_string(n));
        if (fs::exists(t, ec)) continue;
        std::FILE* f = std::fopen(t.string().c_str(), "wb");
        if (!f) throw error("output cannot be written: " + path + ": " + std::strerror(errno));
        tmppath = t.string();
        return f;
    }
    throw error("output cannot be written: " + path + ": no free name for a temporary file");
}

void replacefile(const std::string& path, const std::vector<std::span<const std::uint8_t>>& parts)
{
    std::string tmppath;
    std::FILE* f = opentemp(path, tmppath);
    bool written = true;
    int err = 0;
    for (const auto& part : parts)
        if (written && !part.empty() && std::fwrite(part.data(), 1, part.size(), f) != part.size())
            written = false, err = errno;
    if (written && std::fflush(f) != 0) written = false, err = errno;
    if (std::fclose(f) != 0 && written) written = false, err = errno;
    std::string why = std::strerror(err);
    std::error_code ec;
    if (written) {
        // An existing file keeps its permissions.
        auto st = fs::status(path, ec);
        if (!ec && fs::is_regular_file(st)) fs::permissions(tmppath, st.permissions(), ec);
        fs::rename(tmppath, path, ec);
        if (!ec) return;
        why = ec.message();
    }
    fs::remove(tmppath, ec);
    throw error("output cannot be written: " + path + ": " + why);
}

}  // namespace tessmold
