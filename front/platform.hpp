// platform.hpp: everything the front end does differently on Windows and on Linux.
//
// Start-up calls makedpiaware() before any window exists, findtcllibrary() before Tcl_Init,
// startdrops() once Tk is loaded, and registerdrop() for each widget that takes dropped files.
// Code elsewhere stays the same on both platforms.
#pragma once

#include <tcl.h>

#include <string>

namespace gui {

// Declares the process per-monitor DPI aware, before any window exists. On Windows it calls
// shcore's GetProcessDpiAwareness and SetProcessDpiAwareness(2), then user32's
// SetProcessDPIAware, looked up at run time; a missing library or function is skipped and
// the results are ignored. Elsewhere it does nothing.
void makedpiaware();

// On Windows, points Tcl at the folder tcl8.6 beside the program when it is there, as in the
// folder the Windows build ships (tessmoldgui.exe, tcl86.dll, tk86.dll, tcl8.6/, tk8.6/); Tk
// then finds tk8.6 beside it. Elsewhere, and without such a folder, it does nothing: Tcl's own
// search applies.
void findtcllibrary(Tcl_Interp* interp);

// Makes file drops possible in `interp`, after Tk_Init: on Linux it loads tkdnd, on Windows it
// starts OLE on this thread. Throws tclerror when it cannot.
void startdrops(Tcl_Interp* interp);

// Makes `widget` take dropped files: its <<Drop>> calls the Tcl command drop1 with one
// argument, the dropped paths as a Tcl list. On Linux tkdnd delivers the drop; on Windows an
// OLE drop target for CF_HDROP on the widget's window generates the same <<Drop>> with the
// paths in UTF-8, as Windows writes them (backslashes, drive letters). Throws tclerror when
// the widget cannot be registered.
void registerdrop(Tcl_Interp* interp, const std::string& widget);

}  // namespace gui
