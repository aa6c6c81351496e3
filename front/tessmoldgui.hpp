// tessmoldgui.hpp: the main window of the program.
#pragma once

#include <tcl.h>

namespace gui {

// Widget path names, shared by start-up and the handlers.
inline constexpr const char* txtbox1 = ".txtbox1";      // path field
inline constexpr const char* txtbox1w1 = ".txtbox1w1";  // front width field
inline constexpr const char* txtboxd1 = ".txtboxd1";    // verge width field

// Start-up up to the event loop, on a fresh interpreter: DPI awareness, Tk with tkdnd, the
// icon, title, size and the twelve widgets with their bindings. Throws on failure.
void buildwindow(Tcl_Interp* interp);

}  // namespace gui
