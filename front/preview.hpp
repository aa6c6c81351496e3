// preview.hpp: the preview of the picture, its guide lines, and the actions that choose the
// picture (open-file dialog, "reload", key presses in the width field, file drops).
#pragma once

#include <tcl.h>

#include <optional>
#include <string>

namespace gui {

// What a successful rebuild of the preview returns.
struct previewsize {
    int width;   // the picture's width in pixels
    int height;  // the picture's height in pixels
    int sw;      // the preview's width on screen
    int sh;      // the preview's height on screen
};

// Makes the Tcl commands filedlg1, reloadfunc1, setwidth1 and drop1 that the window binds.
void addchoosingcommands(Tcl_Interp* interp);

// Rebuilds the preview from the path field; no value when the picture was refused (after its
// message). Throws when it cannot be opened or decoded.
std::optional<previewsize> reload1(Tcl_Interp* interp);

// Draws the blue and the green guide line on the current preview canvas.
void drawline(Tcl_Interp* interp, int width, int sw, int sh);

}  // namespace gui
