// bench_hostile: time, peak memory and outcome of every file of a hostile set (tools/makehostile)
// through mainfunc with w1 255, mainfunc with w1 1000, and the preview's decode.
//
//   bench_hostile DIR [FILE...]
//
// Each run is a child process of its own, so its peak resident memory is its own, with a fresh
// temporary directory (TMPDIR and MAGICK_TEMPORARY_PATH) that must be empty when it ends. A run
// meets the goals when it ends within 2 s and 512 MB with a plain error or a correct VOX file,
// leaving nothing behind; runs still going after 20 s are killed. Prints one line per run and
// exits 1 when any run misses a goal.
#include "files.hpp"
#include "picture.hpp"
#include "preview.hpp"
#include "tessmold.hpp"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

namespace {

constexpr double maxseconds = 2.0;
constexpr long maxmb = 512;
constexpr int killseconds = 20;

// What a child reports through its pipe.
struct outcome {
    double seconds = 0;  // wall time of the operation
    long peakmb = 0;     // peak resident memory of the child
    bool ok = false;     // converted (a correct file) or decoded
    char what[200]{};    // the error's message, or what was made
};

// The preview's decode: the picture's size from its header first, refused above the
// preview's limits, then its pixels as RGBA.
std::string previewdecode(const std::string& path)
{
    const std::string bytes = tessmold::readfile(path);
    const tessmold::picturesize size = tessmold::pingpicture(bytes);
    if (const std::optional<std::string> refusal = gui::previewrefusal(size))
        throw tessmold::error("refused by the preview (" + *refusal + "): " + std::to_string(size.width) + " x " +
                              std::to_string(size.height));
    const tessmold::picture pic = tessmold::decodergba(bytes);
    return "decoded " + std::to_string(pic.width) + " x " + std::to_string(pic.height);
}

// A VOX file as mainfunc writes it: magic, and a length that agrees with its voxel count.
std::string checkvox(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    const std::string b{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    auto u32 = [&b](size_t o) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[o + i]);
        return v;
    };
    if (b.size() < 1096 || b.compare(0, 4, "VOX ") != 0 || b.size() != 4 * static_cast<size_t>(u32(56)) + 1096)
        throw tessmold::error("not a correct VOX file");
    return "converted " + std::to_string(u32(32)) + " x " + std::to_string(u32(36)) + " x " +
           std::to_string(u32(40)) + ", " + std::to_string(u32(56)) + " voxels";
}

outcome runchild(const std::string& mode, const std::string& pic, const fs::path& out)
{
    outcome o;
    auto t0 = clock_type::now();
    std::string what;
    try {
        if (mode == "preview") {
            what = previewdecode(pic);
        } else {
            const int w1 = mode == "w1=255" ? 255 : 1000;
            tessmold::mainfunc(pic, out.string(), w1, 1, false);
            what = checkvox(out.string());
        }
        o.ok = true;
    } catch (const tessmold::error& e) {
        what = std::string("error: ") + e.what();
    }
    o.seconds = std::chrono::duration<double>(clock_type::now() - t0).count();
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    o.peakmb = u.ru_maxrss / 1024;
    std::snprintf(o.what, sizeof o.what, "%s", what.c_str());
    return o;
}

// Runs one mode on one file in a child; returns whether it met the goals.
bool measure(const std::string& mode, const fs::path& pic, const fs::path& scratch)
{
    const fs::path tmp = scratch / "tmp", out = scratch / "out.vox";
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    fs::remove(out);
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        setenv("TMPDIR", tmp.c_str(), 1);
        setenv("MAGICK_TEMPORARY_PATH", tmp.c_str(), 1);
        outcome o = runchild(mode, pic.string(), out);
        ssize_t n = write(fds[1], &o, sizeof o);
        _exit(n == sizeof o ? 0 : 1);
    }
    close(fds[1]);
    outcome o;
    bool got = false, killed = false;
    auto t0 = clock_type::now();
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (std::chrono::duration<double>(clock_type::now() - t0).count() > killseconds) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            killed = true;
            break;
        }
        usleep(2000);
    }
    got = read(fds[0], &o, sizeof o) == sizeof o;
    close(fds[0]);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(tmp)) left.push_back(e.path().filename().string());
    bool outleft = fs::exists(out) && !(got && o.ok);
    if (!got) {
        o.seconds = std::chrono::duration<double>(clock_type::now() - t0).count();
        if (killed) std::snprintf(o.what, sizeof o.what, "killed after %d s", killseconds);
        else std::snprintf(o.what, sizeof o.what, "died");
    }
    const bool met = got && o.seconds <= maxseconds && o.peakmb <= maxmb && left.empty() && !outleft;
    std::printf("%-22s %-8s %7.2f s %6ld MB  %-4s %s%s%s\n", pic.filename().c_str(), mode.c_str(), o.seconds,
                o.peakmb, met ? "ok" : "MISS", o.what, left.empty() ? "" : " | left in tmp: ",
                left.empty() ? "" : left.front().c_str());
    std::fflush(stdout);
    return met;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_hostile DIR [FILE...]\n");
        return 2;
    }
    std::vector<fs::path> files;
    if (argc > 2) {
        for (int i = 2; i < argc; ++i) files.push_back(fs::path(argv[1]) / argv[i]);
    } else {
        for (const auto& e : fs::directory_iterator(argv[1]))
            if (e.is_regular_file()) files.push_back(e.path());
        std::sort(files.begin(), files.end());
    }
    const fs::path scratch = fs::temp_directory_path() / ("bench_hostile-" + std::to_string(getpid()));
    fs::create_directories(scratch);
    int missed = 0;
    for (const fs::path& f : files)
        for (const char* mode : {"w1=255", "w1=1000", "preview"}) missed += !measure(mode, f, scratch);
    fs::remove_all(scratch);
    std::printf("%d of %zu runs missed a goal\n", missed, files.size() * 3);
    return missed == 0 ? 0 : 1;
}
