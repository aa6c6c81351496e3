// preview.cpp: the preview canvas with its guide lines, and the four actions that bring it up
// to date (open-file dialog, "reload", key presses in the width field, file drops).
#include "preview.hpp"

#include "files.hpp"
#include "pathtext.hpp"
#include "picture.hpp"
#include "platform.hpp"
#include "tessmoldgui.hpp"
#include "tkglue.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace gui {

namespace {

std::string fname1;     // path of the last preview attempt
std::string dir1;       // directory of the file last chosen or dropped
std::string canvas1;    // path name of the preview canvas; empty before the first preview
std::string imgphoto1;  // name of the photo image it shows; empty before the first preview
int canvases = 0;       // numbers the canvases: a new one exists before the old one goes

void discard(Tcl_Interp* interp, const std::string& canvas, const std::string& photo)
{
    try {
        if (!canvas.empty()) call(interp, {"destroy", canvas});
        if (!photo.empty()) call(interp, {"image", "delete", photo});
    } catch (const tclerror&) {
        // Already gone; nothing else holds them.
    }
}

void drawguide(Tcl_Interp* interp, long long x, int sh, const char* colour)
{
    const std::string xs = std::to_string(x);
    call(interp, {canvas1, "create", "line", xs, "0", xs, std::to_string(sh), "-fill", colour, "-width", "2"});
}

Tcl_Obj* textobj(const std::string& s) { return Tcl_NewStringObj(s.data(), static_cast<int>(s.size())); }

Tcl_Obj* listobj(std::vector<Tcl_Obj*> items)
{
    return Tcl_NewListObj(static_cast<int>(items.size()), items.data());
}

// The end of every action: a fresh preview of the path field, then its guide lines.
void previewandlines(Tcl_Interp* interp)
{
    if (const std::optional<previewsize> s = reload1(interp)) drawline(interp, s->width, s->sw, s->sh);
}

void filedlg1(Tcl_Interp* interp, const std::vector<std::string>&)
{
    Tcl_Obj* ftype = listobj({listobj({textobj("png file"), listobj({textobj("*.png")})})});
    const std::string fname = callobjs(
        interp, {textobj("tk_getOpenFile"), textobj("-filetypes"), ftype, textobj("-initialdir"), textobj(dir1)});
    if (fname.empty()) return;
    dir1 = dirpart(fname);
    settext(interp, txtbox1, fname);
    previewandlines(interp);
}

void reloadfunc1(Tcl_Interp* interp, const std::vector<std::string>&) { previewandlines(interp); }

// Bound on the field itself, so it runs before the class binding inserts the key: the lines
// follow the text as it stood before this key.
void setwidth1(Tcl_Interp* interp, const std::vector<std::string>&) { previewandlines(interp); }

void drop1(Tcl_Interp* interp, const std::vector<std::string>& args)
{
    const std::string path = droppath(args.empty() ? std::string() : args[0]);
    dir1 = dirpart(path);
    settext(interp, txtbox1, path);
    previewandlines(interp);
}

}  // namespace

std::optional<std::string> previewrefusal(const tessmold::picturesize& size)
{
    if (size.width > 765) return "image width over. >765";
    if (size.height > 255) return "image height over. >255";
    return std::nullopt;
}

fitsize previewfit(int width, int height)
{
    const double s1 = static_cast<double>(width) / 800 > static_cast<double>(height) / 400
                          ? 800.0 / width
                          : 400.0 / height;
    return {static_cast<int>(s1 * width), static_cast<int>(s1 * height)};
}

std::vector<unsigned char> samplergba(const std::vector<unsigned char>& rgba, int width, int height, int sw, int sh)
{
    // ImageMagick's sample takes the source pixel under each target pixel's centre, moved
    // left and up by its epsilon; the same offset gives the same pixels.
    const double offset = 0.5 - 1.0e-12;
    auto source = [offset](int i, int from, int to) {
        return std::min(static_cast<size_t>(((i + offset) * from) / to), static_cast<size_t>(from - 1));
    };
    std::vector<size_t> column(static_cast<size_t>(sw));
    for (int x = 0; x < sw; ++x) column[x] = source(x, width, sw) * 4;
    std::vector<unsigned char> out(static_cast<size_t>(sw) * sh * 4);
    unsigned char* q = out.data();
    for (int y = 0; y < sh; ++y) {
        const unsigned char* row = rgba.data() + source(y, height, sh) * width * 4;
        for (int x = 0; x < sw; ++x, q += 4) std::memcpy(q, row + column[x], 4);
    }
    return out;
}

std::optional<linexs> guidelines(long long w1, int width, int sw)
{
    if (width <= 0) return std::nullopt;
    // Exact for every w1 of up to 2^53; beyond that no line could be seen anyway.
    const double perw1 = static_cast<double>(w1) / width;
    const double blue = sw * perw1;
    const double green = sw * (1.0 - perw1);
    // Truncation is defined only inside long long's range, and the "- 1" must not leave it.
    auto fits = [](double p) { return p > -0x1p63 && p < 0x1p63; };
    if (!fits(blue) || !fits(green)) return std::nullopt;
    return linexs{static_cast<long long>(blue) - 1, static_cast<long long>(green) - 1};
}

std::string droppath(const std::string& data)
{
    int argc = 0;
    const char** argv = nullptr;
    if (Tcl_SplitList(nullptr, data.c_str(), &argc, &argv) != TCL_OK) return data;
    std::string path = argc == 1 ? std::string(argv[0]) : data;
    Tcl_Free(reinterpret_cast<char*>(argv));
    return path;
}

void addchoosingcommands(Tcl_Interp* interp)
{
    // A new window starts with no preview and no directory chosen yet.
    fname1.clear();
    dir1.clear();
    canvas1.clear();
    imgphoto1.clear();
    addcommand(interp, "filedlg1", filedlg1);
    addcommand(interp, "reloadfunc1", reloadfunc1);
    addcommand(interp, "setwidth1", setwidth1);
    addcommand(interp, "drop1", drop1);
}

std::optional<previewsize> reload1(Tcl_Interp* interp)
{
    fname1 = gettext(interp, txtbox1);
    const std::string bytes = tessmold::readfile(fname1);
    // The size from the header: a picture too large is refused before its pixels are decoded.
    const tessmold::picturesize size = tessmold::pingpicture(bytes);
    if (const std::optional<std::string> refusal = previewrefusal(size)) {
        messagebox(interp, "ok", "error", *refusal);
        return std::nullopt;
    }
    const tessmold::picture img1 = tessmold::decodergba(bytes);
    const int width = img1.width, height = img1.height;
    const fitsize fit = previewfit(width, height);
    const std::vector<unsigned char> rsimage = samplergba(img1.rgba, width, height, fit.sw, fit.sh);

    // The new preview is built whole beside the old one, so a failure leaves the old one shown.
    std::string photo;
    const std::string canvas = ".preview" + std::to_string(++canvases);
    try {
        photo = call(interp, {"image", "create", "photo"});
        putphoto(interp, photo, rsimage.data(), fit.sw, fit.sh);
        call(interp, {"canvas", canvas, "-width", std::to_string(fit.sw), "-height", std::to_string(fit.sh)});
        call(interp, {canvas, "configure", "-bg", "pink"});
        call(interp, {"pack", canvas});
        call(interp, {canvas, "create", "image", "0", "0", "-anchor", "nw", "-image", photo});
        call(interp, {"place", canvas, "-x", "100", "-y", "300"});
        registerdrop(interp, canvas);
    } catch (...) {
        discard(interp, canvas, photo);
        throw;
    }
    const std::string oldcanvas = canvas1, oldphoto = imgphoto1;
    canvas1 = canvas;
    imgphoto1 = photo;
    discard(interp, oldcanvas, oldphoto);
    return previewsize{width, height, fit.sw, fit.sh};
}

void drawline(Tcl_Interp* interp, int width, int sw, int sh)
{
    const std::string w1str = gettext(interp, txtbox1w1);
    if (w1str.empty()) return;
    const std::optional<long long> w1 = wholenumber(w1str);
    if (!w1) throw std::invalid_argument("the width field holds no whole number");
    const std::optional<linexs> x = guidelines(*w1, width, sw);
    if (!x) throw std::out_of_range("the guide lines lie beyond any coordinate");
    drawguide(interp, x->blue, sh, "blue");
    drawguide(interp, x->green, sh, "green");
}

}  // namespace gui
