// tessmoldgui.hpp: the main window of the program.
#pragma once

#include <tcl.h>

#include <string>
#include <vector>

namespace gui {

// Widget path names, shared by start-up and the handlers.
inline constexpr const char* txtbox1 = ".txtbox1";      // path field
inline constexpr const char* txtbox1w1 = ".txtbox1w1";  // front width field
inline constexpr const char* txtboxd1 = ".txtboxd1";    // verge width field
inline constexpr const char* labelframe1 = ".labelframe1";  // preview frame
inline constexpr const char* blnhide = "blnhide";  // global variable of the "remove hide" check box

// Start-up up to the event loop, on a fresh interpreter: DPI awareness, Tk with file drops
// (platform.hpp), the icon, title, size and the twelve widgets with their bindings. Throws on
// failure.
void buildwindow(Tcl_Interp* interp);

// The "convert vox file" press: reads the fields, picks the output name beside the picture
// (asking before writing over a file) and converts. Registered as the Tcl command convertvox.
void convertvox(Tcl_Interp* interp, const std::vector<std::string>& args);

}  // namespace gui
