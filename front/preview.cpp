// Placeholder until the preview is written: links, does nothing yet.
#include "preview.hpp"

namespace gui {

void addchoosingcommands(Tcl_Interp*) {}

std::optional<previewsize> reload1(Tcl_Interp*) { return std::nullopt; }

void drawline(Tcl_Interp*, int, int, int) {}

}  // namespace gui
