// tessmoldgui.cpp: start-up, the main window and the "convert vox file" action.
#include "tessmoldgui.hpp"

#include "dpiaware.hpp"
#include "base64.hpp"
#include "files.hpp"
#include "kelpoicon.hpp"
#include "pathtext.hpp"
#include "picture.hpp"
#include "preview.hpp"
#include "tessmold.hpp"
#include "tkglue.hpp"

#include <tk.h>

#include <algorithm>
#include <climits>
#include <optional>

namespace gui {

// The decoded window icon; its photo image imgphotoicon lives in the interpreter.
static std::optional<tessmold::picture> imgicon;

static void place(Tcl_Interp* interp, const char* widget, const char* x, const char* y)
{
    call(interp, {"place", widget, "-x", x, "-y", y});
}

// Runs after Tk_Init, since image and wm are commands that Tk adds to the interpreter. The photo
// has to hold its pixels before wm iconphoto is called, because Tk takes a snapshot of the image
// at that moment.
static void seticon(Tcl_Interp* interp)
{
    imgicon = tessmold::decodergba(decodebase64(geticondata()), "ICO");
    call(interp, {"image", "create", "photo", "imgphotoicon"});
    putphoto(interp, "imgphotoicon", imgicon->rgba.data(), imgicon->width, imgicon->height);
    call(interp, {"wm", "iconphoto", ".", "imgphotoicon"});
}

// A failure in any step leaves as an exception, on which main returns 1 without entering the event
// loop. Widgets are created before they are registered for drops, bound or placed, as each of
// those steps needs an existing path name.
void buildwindow(Tcl_Interp* interp)
{
    makedpiaware();
    // The handlers and the state they share (no preview, no directory yet), before Tk exists.
    addchoosingcommands(interp);
    addcommand(interp, "convertvox", convertvox);

    // Tk_Init runs only when Tcl_Init succeeded; whichever fails leaves its message in the
    // interpreter's result.
    if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK)
        throw tclerror(Tcl_GetStringResult(interp));
    call(interp, {"package", "require", "tkdnd"});

    seticon(interp);
    call(interp, {"wm", "title", ".", "Three(front,right,rear) images to vox"});
    call(interp, {"wm", "geometry", ".", "1024x800"});

    call(interp, {"entry", txtbox1, "-width", "44", "-bd", "2", "-relief", "sunken"});
    registerdrop(interp, txtbox1);
    place(interp, txtbox1, "30", "25");

    call(interp, {"button", ".btnfile1", "-text", "...", "-width", "4"});
    // Bound to the press of the mouse button, so the action starts before the release, unlike a
    // -command.
    call(interp, {"bind", ".btnfile1", "<Button-1>", "filedlg1"});
    place(interp, ".btnfile1", "770", "20");

    call(interp, {"button", ".btnreload1", "-text", "reload", "-width", "7"});
    call(interp, {"bind", ".btnreload1", "<Button-1>", "reloadfunc1"});
    place(interp, ".btnreload1", "880", "20");

    call(interp, {"labelframe", ".labelframe", "-text", "", "-labelanchor", "n", "-width", "760",
                  "-height", "90"});
    place(interp, ".labelframe", "30", "105");

    // Same corner and size limit as the preview canvas (100, 300 and 800 x 400), so this frame
    // takes drops in that area before the first preview exists.
    call(interp, {"labelframe", labelframe1, "-text", "", "-labelanchor", "n", "-width", "800",
                  "-height", "400"});
    registerdrop(interp, labelframe1);
    place(interp, labelframe1, "100", "300");

    call(interp, {"button", ".btnrun", "-text", "convert vox file"});
    call(interp, {"bind", ".btnrun", "<Button-1>", "convertvox"});
    place(interp, ".btnrun", "540", "110");

    call(interp, {"label", ".lbl1", "-text", "width1", "-justify", "right", "-width", "10"});
    place(interp, ".lbl1", "50", "220");

    call(interp, {"entry", txtbox1w1, "-width", "6", "-bd", "2", "-relief", "sunken"});
    // Any key triggers this, Enter included: typing 12 draws the lines for 1 at the second key,
    // and Enter then draws them for 12.
    call(interp, {"bind", txtbox1w1, "<KeyPress>", "setwidth1"});
    place(interp, txtbox1w1, "220", "220");

    call(interp, {"label", ".lbl11", "-text", "[Enter]", "-justify", "left"});
    place(interp, ".lbl11", "340", "220");

    call(interp, {"label", ".lbld1", "-text", "d1", "-justify", "right"});
    place(interp, ".lbld1", "50", "120");

    call(interp, {"entry", txtboxd1, "-width", "4", "-bd", "2", "-relief", "sunken"});
    place(interp, txtboxd1, "100", "120");
    settext(interp, txtboxd1, "1");

    call(interp, {"set", blnhide, "0"});
    call(interp, {"checkbutton", ".ckrm", "-variable", blnhide, "-text", "remove hide"});
    place(interp, ".ckrm", "330", "120");
}

// A field's whole number; no value for other text, which ends the action quietly.
static std::optional<long long> readfield(Tcl_Interp* interp, const char* field, long long empty)
{
    const std::string text = gettext(interp, field);
    // Only a truly empty field gets the default; one holding just blanks goes to wholenumber and
    // yields no value.
    if (text.empty()) return empty;
    return wholenumber(text);
}

// Clamps instead of letting the cast wrap: 4294967297 becomes INT_MAX, not 1.
static int toint(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

void convertvox(Tcl_Interp* interp, const std::vector<std::string>&)
{
    const std::optional<long long> w1 = readfield(interp, txtbox1w1, 0);
    if (!w1) return;
    // Compared as long long, before toint narrows it, so a saturated huge number is refused too.
    if (*w1 > 255) {
        messagebox(interp, "ok", "error", "image front width over. >255");
        return;
    }
    // Read from the field at this moment, so converting does not depend on an earlier preview.
    const std::string fname1 = gettext(interp, txtbox1);
    const std::optional<long long> d1 = readfield(interp, txtboxd1, 1);
    if (!d1) return;
    int removehide = 0;
    if (Tcl_GetBoolean(interp, call(interp, {"set", blnhide}).c_str(), &removehide) != TCL_OK)
        throw tclerror(Tcl_GetStringResult(interp));

    const std::string dirname = dirpart(fname1);
    const std::string picname0 = basename(fname1);
    std::string picname1 = picname0;
    unsigned long long no = 0;
    std::string voxpath;
    // Yes keeps the current name, no tries the next, and cancel or any other answer ends the
    // action before anything is converted. For car.png the names are car.vox, car_1.vox,
    // car_2.vox: each is built from picname0, so suffixes do not pile up. A free name is taken
    // without asking.
    for (;;) {
        voxpath = joinpath(dirname, picname1 + ".vox");
        if (!tessmold::entryexists(voxpath)) break;
        const std::string confirm = messagebox(interp, "yesnocancel", "waring", "overwrite? " + voxpath);
        if (confirm == "yes") break;
        if (confirm != "no") return;
        ++no;
        picname1 = picname0 + "_" + std::to_string(no);
    }

    const std::string written = tessmold::mainfunc(fname1, voxpath, toint(*w1), toint(*d1), removehide != 0);
    messagebox(interp, "ok", "convert", "done " + written);
}

}  // namespace gui
