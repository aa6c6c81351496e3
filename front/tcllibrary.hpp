// tcllibrary.hpp: where Tcl and Tk find their script libraries.
#pragma once

#include <tcl.h>

namespace gui {

// On Windows, points Tcl at the folder tcl8.6 beside the program when it is there, as in the
// folder the Windows build ships (tessmoldgui.exe, tcl86.dll, tk86.dll, tcl8.6/, tk8.6/); Tk
// then finds tk8.6 beside it. Call after Tcl_FindExecutable and before Tcl_Init. Elsewhere,
// and without such a folder, it does nothing: Tcl's own search applies.
void findtcllibrary(Tcl_Interp* interp);

}  // namespace gui
