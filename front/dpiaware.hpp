// dpiaware.hpp: the one Windows-only seam of the program.
#pragma once

namespace gui {

// Declares the process per-monitor DPI aware, before any window exists. On Windows it calls
// shcore's GetProcessDpiAwareness and SetProcessDpiAwareness(2), then user32's
// SetProcessDPIAware, looked up at run time; a missing library or function is skipped and
// the results are ignored. Elsewhere it does nothing.
void makedpiaware();

}  // namespace gui
