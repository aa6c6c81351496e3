// tkglue.hpp: the few Tcl/Tk calls the window is made of.
//
// User text (paths, field contents, dropped data) only ever travels as Tcl objects, one per word
// of a command, so no path or field can run a Tcl command.
#pragma once

#include <tcl.h>

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace gui {

// A Tcl command that failed; the message is the interpreter's result.
struct tclerror : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs one Tcl command given as its words, without any substitution. Returns the result text;
// throws tclerror when the command fails.
std::string call(Tcl_Interp* interp, std::initializer_list<std::string_view> words);
std::string call(Tcl_Interp* interp, const std::vector<std::string>& words);
// The same for words made as Tcl objects, for arguments that must reach Tk as lists. Takes
// the objects over: fresh ones are freed after the call.
std::string callobjs(Tcl_Interp* interp, const std::vector<Tcl_Obj*>& objv);

// A handler: the command's arguments after its name, as text.
using handler = void (*)(Tcl_Interp* interp, const std::vector<std::string>& args);

// Makes `fn` the Tcl command `name`. Whatever the handler throws (a tclerror, a conversion
// error, anything) ends that handler only: the command returns normally with no message, so
// the event loop and the window go on.
void addcommand(Tcl_Interp* interp, const char* name, handler fn);

// Tk's standard message box, no parent, no default button. `type` is "ok" (information form)
// or "yesnocancel" (question form). Returns "ok", "yes", "no" or "cancel"; closing the
// question box answers "cancel".
std::string messagebox(Tcl_Interp* interp, const std::string& type, const std::string& title,
                       const std::string& message);

// Replaces the whole text of the entry `widget`.
void settext(Tcl_Interp* interp, const std::string& widget, const std::string& text);

// The whole text of the entry `widget`.
std::string gettext(Tcl_Interp* interp, const std::string& widget);

// Copies RGBA bytes into the existing Tk photo image `photo`: `width` x `height` pixels of 4
// bytes, rows from the top, alpha kept (so transparent parts show what lies under the photo).
void putphoto(Tcl_Interp* interp, const std::string& photo, const unsigned char* rgba, int width, int height);

}  // namespace gui
