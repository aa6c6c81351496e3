// windowprobe.exe: the program's real start-up and window, reporting on its standard output
// what a test driving it from outside cannot see, one line per fact:
//   awareness N          what GetProcessDpiAwareness says right after start-up
//   widget W X Y WIDTH HEIGHT   where the window ("."), the path field and the preview frame
//                        lie on the screen
//   field TEXT           the path field's text, each time it changes
//   preview C X Y WIDTH HEIGHT COLOUR   a new preview canvas C, where it lies, and the colour
//                        ("r g b") of its picture at (400, 100)
// It ends when its window is closed.
#include "tessmoldgui.hpp"
#include "tkglue.hpp"

#include <tk.h>
#include <windows.h>
#include <shellscalingapi.h>

#include <cstdio>
#include <string>

namespace {

Tcl_Interp* interp = nullptr;
std::string lastfield;   // the path field's text last reported
std::string lastcanvas;  // the preview canvas last reported

std::string eval(const std::string& script)
{
    if (Tcl_EvalEx(interp, script.c_str(), -1, TCL_EVAL_GLOBAL) != TCL_OK)
        throw gui::tclerror(Tcl_GetStringResult(interp));
    return Tcl_GetStringResult(interp);
}

std::string placeof(const std::string& w)
{
    return eval("list [winfo rootx " + w + "] [winfo rooty " + w + "] [winfo width " + w + "] [winfo height " +
                w + "]");
}

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void report(ClientData)
{
    try {
        const std::string field = gui::gettext(interp, gui::txtbox1);
        if (field != lastfield) say("field " + field);
        lastfield = field;
        const std::string canvas = eval("lindex [lsearch -all -inline -glob [winfo children .] .preview*] end");
        if (!canvas.empty() && canvas != lastcanvas) {
            eval("update idletasks");
            const std::string colour =
                eval("[" + canvas + " itemcget [lindex [" + canvas + " find all] 0] -image] get 400 100");
            say("preview " + canvas + " " + placeof(canvas) + " " + colour);
        }
        lastcanvas = canvas;
    } catch (const std::exception& e) {
        say(std::string("probe error ") + e.what());
    }
    Tcl_CreateTimerHandler(50, report, nullptr);
}

}  // namespace

int main(int, char** argv)
{
    Tcl_FindExecutable(argv[0]);
    interp = Tcl_CreateInterp();
    try {
        gui::buildwindow(interp);
    } catch (const std::exception& e) {
        say(std::string("start-up failed: ") + e.what());
        return 1;
    }
    PROCESS_DPI_AWARENESS awareness = PROCESS_DPI_UNAWARE;
    if (GetProcessDpiAwareness(nullptr, &awareness) != S_OK) say("awareness unknown");
    else say("awareness " + std::to_string(static_cast<int>(awareness)));
    try {
        eval("update");
        for (const std::string w : {".", gui::txtbox1, gui::labelframe1}) say("widget " + w + " " + placeof(w));
    } catch (const std::exception& e) {
        say(std::string("probe error ") + e.what());
        return 1;
    }
    Tcl_CreateTimerHandler(50, report, nullptr);
    Tk_MainLoop();
    return 0;
}
