// tcllibrary.cpp: the script libraries beside the program on Windows; nothing elsewhere.
#include "tcllibrary.hpp"

namespace gui {

#ifdef _WIN32

void findtcllibrary(Tcl_Interp* interp)
{
    // Tcl's own search looks only in ../lib/tcl8.6 of the program and of tcl86.dll.
    static const char script[] =
        "apply {{} {"
        "  set dir [file join [file dirname [info nameofexecutable]] tcl8.6]\n"
        "  if {[file isfile [file join $dir init.tcl]]} { set ::tcl_library $dir }"
        "}}";
    Tcl_Eval(interp, script);  // cannot fail; if it did, Tcl_Init would report it
}

#else

void findtcllibrary(Tcl_Interp*) {}

#endif

}  // namespace gui
