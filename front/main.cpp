// main.cpp: tessmoldgui, the one window of the program. It takes no command line.
#include "tessmoldgui.hpp"

#include <tk.h>

int main(int, char** argv)
{
    Tcl_FindExecutable(argv[0]);
    Tcl_Interp* interp = Tcl_CreateInterp();
    try {
        gui::buildwindow(interp);
    } catch (...) {
        return 1;  // start-up failed: no window was shown, nothing to say
    }
    Tk_MainLoop();
    return 0;
}
