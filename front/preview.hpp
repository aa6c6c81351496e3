// preview.hpp: the preview of the picture, its guide lines, and the actions that choose the
// picture (open-file dialog, "reload", key presses in the width field, file drops).
#pragma once

#include "picture.hpp"

#include <tcl.h>

#include <optional>
#include <string>
#include <vector>

namespace gui {

// What a successful rebuild of the preview returns.
struct previewsize {
    int width;   // the picture's width in pixels
    int height;  // the picture's height in pixels
    int sw;      // the preview's width on screen
    int sh;      // the preview's height on screen
};

// The message with which the preview refuses a picture of `size`, read from its header: wider
// than 765 or taller than 255 pixels; nothing when it fits.
std::optional<std::string> previewrefusal(const tessmold::picturesize& size);

// The preview's size on screen for a picture of `width` x `height` pixels (both at least 1):
// scaled to fit 800 x 400 keeping the aspect ratio, in double arithmetic, truncated.
struct fitsize {
    int sw;
    int sh;
};
fitsize previewfit(int width, int height);

// Nearest-neighbour scaling of `rgba` (`width` x `height` pixels of 4 bytes, rows from the
// top) to `sw` x `sh`, taking the same source pixels as Magick++'s sample, in a fraction of
// its time.
std::vector<unsigned char> samplergba(const std::vector<unsigned char>& rgba, int width, int height, int sw, int sh);

// The x of the blue line (end of the first w1 picture columns) and of the green line (start of
// the last w1 columns) on a preview `sw` wide of a picture `width` wide. No value when `width`
// is not positive or a position does not fit a long long.
struct linexs {
    long long blue;
    long long green;
};
std::optional<linexs> guidelines(long long w1, int width, int sw);

// The path named by a drop's data: drops hand files as a Tcl list (platform.hpp), so a list of
// exactly one path gives that path; any other data (several files, not a list) is taken whole.
std::string droppath(const std::string& data);

// Makes the Tcl commands filedlg1, reloadfunc1, setwidth1 and drop1 that the window binds, and
// starts them afresh: no preview yet, no directory chosen.
void addchoosingcommands(Tcl_Interp* interp);

// Rebuilds the preview from the path field; no value when the picture was refused (after its
// message). Throws when it cannot be opened or decoded.
std::optional<previewsize> reload1(Tcl_Interp* interp);

// Draws the blue and the green guide line on the current preview canvas.
void drawline(Tcl_Interp* interp, int width, int sw, int sh);

}  // namespace gui
