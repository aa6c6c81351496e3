// bench_preview: what one key press in the width field costs. Times the rebuild of the preview
// with its guide lines for a 765 x 255 PNG in the real window, against decoding that PNG alone.
// Needs DISPLAY.
//
//   build/bench/bench_preview [rounds]
#include "files.hpp"
#include "picture.hpp"
#include "tessmoldgui.hpp"
#include "tkglue.hpp"

#include <Magick++.h>
#include <tcl.h>
#include <tk.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

// A busy picture of the largest size the preview takes: gradients under noise, a transparent
// band, so the PNG is about as hard to decode as a real drawing gets.
void writepicture(const std::string& path)
{
    const int w = 765, h = 255;
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
    std::uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<unsigned char>(x / 3 + (seed >> 28));
            p[1] = static_cast<unsigned char>(y + (seed >> 26 & 3));
            p[2] = static_cast<unsigned char>((x + y) / 4);
            p[3] = y % 64 < 8 ? 0 : 255;
        }
    Magick::Image image(w, h, "RGBA", Magick::CharPixel, px.data());
    image.write("png32:" + path);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double millis(const std::function<void()>& fn)
{
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_preview: needs DISPLAY\n");
        return 2;
    }
    Tcl_FindExecutable(argv[0]);
    Magick::InitializeMagick(argv[0]);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "bench_preview";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "wide.png").string();
    writepicture(path);

    Tcl_Interp* interp = Tcl_CreateInterp();
    gui::buildwindow(interp);
    gui::settext(interp, gui::txtbox1, path);
    gui::settext(interp, gui::txtbox1w1, "255");
    gui::call(interp, {"update"});

    // The three are taken in turn, so a busy machine slows them alike. reloadfunc1 is what every
    // key press runs: open, decode, scale, photo, canvas, lines; "update" then draws it.
    auto decodeonly = [&] { (void)tessmold::decodergba(tessmold::readfile(path)); };
    auto rebuild = [&] { gui::call(interp, {"reloadfunc1"}); };
    auto shown = [&] {
        gui::call(interp, {"reloadfunc1"});
        gui::call(interp, {"update"});
    };
    decodeonly();
    shown();
    std::vector<double> decodes, rebuilds, drawn;
    for (int i = 0; i < rounds; ++i) {
        decodes.push_back(millis(decodeonly));
        rebuilds.push_back(millis(rebuild));
        drawn.push_back(millis(shown));
    }
    const double decode = median(decodes), rebuilt = median(rebuilds), redrawn = median(drawn);
    // The picture and both guide lines, or the figures mean nothing.
    const std::string canvas = gui::call(interp, {"lindex", gui::call(interp, {"winfo", "children", "."}), "end"});
    if (canvas.rfind(".preview", 0) != 0 || gui::call(interp, {"llength", gui::call(interp, {canvas, "find", "all"})}) != "3") {
        std::fprintf(stderr, "bench_preview: no preview with its lines was built\n");
        return 1;
    }

    std::printf("765 x 255 PNG, median of %d rounds\n", rounds);
    std::printf("  decode alone (read + decode)       %8.3f ms\n", decode);
    std::printf("  rebuild + lines (reloadfunc1)      %8.3f ms  = %.2f x decode\n", rebuilt, rebuilt / decode);
    std::printf("  rebuild + lines + drawn (update)   %8.3f ms  = %.2f x decode\n", redrawn, redrawn / decode);
    Tcl_DeleteInterp(interp);
    std::filesystem::remove_all(dir);
    return 0;
}
