/*
 * Turns lists of words into Tcl objects and evaluates them as one command, so their text is
 * neither substituted nor split. The call overloads build the objects and leave reference counts,
 * evaluation and errors to callobjs, which the message box and entry helpers reach through call.
 * In the other direction, runhandler stands behind the commands that addcommand registers and
 * keeps C++ exceptions out of Tcl.
 */
#include "tkglue.hpp"

#include <tk.h>

namespace gui {

std::string callobjs(Tcl_Interp* interp, const std::vector<Tcl_Obj*>& objv)
{
    // Fresh objects start with a count of zero, so without a reference held here the evaluation
    // could free a word still in use.
    for (Tcl_Obj* o : objv) Tcl_IncrRefCount(o);
    int rc = Tcl_EvalObjv(interp, static_cast<int>(objv.size()), objv.data(), TCL_EVAL_GLOBAL);
    for (Tcl_Obj* o : objv) Tcl_DecrRefCount(o);
    // Copied at once, because the next command run in the interpreter replaces the result.
    std::string result = Tcl_GetStringResult(interp);
    if (rc != TCL_OK) throw tclerror(result);
    return result;
}

std::string call(Tcl_Interp* interp, std::initializer_list<std::string_view> words)
{
    std::vector<Tcl_Obj*> objv;
    for (std::string_view w : words) objv.push_back(Tcl_NewStringObj(w.data(), static_cast<int>(w.size())));
    return callobjs(interp, objv);
}

std::string call(Tcl_Interp* interp, const std::vector<std::string>& words)
{
    std::vector<Tcl_Obj*> objv;
    for (const std::string& w : words) objv.push_back(Tcl_NewStringObj(w.data(), static_cast<int>(w.size())));
    return callobjs(interp, objv);
}

// The handler's pointer travels as the client data, so one function serves every registered
// command. objv[0] is the command's name, so arguments start at 1.
static int runhandler(ClientData fn, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    try {
        std::vector<std::string> args;
        for (int i = 1; i < objc; ++i) args.emplace_back(Tcl_GetString(objv[i]));
        reinterpret_cast<handler>(fn)(interp, args);
    } catch (...) {
        // A failed action ends quietly; the window stays usable.
    }
    // Clears what the handler's own calls left behind, including the error text of a failed one.
    Tcl_ResetResult(interp);
    return TCL_OK;
}

void addcommand(Tcl_Interp* interp, const char* name, handler fn)
{
    Tcl_CreateObjCommand(interp, name, runhandler, reinterpret_cast<ClientData>(fn), nullptr);
}

std::string messagebox(Tcl_Interp* interp, const std::string& type, const std::string& title,
                       const std::string& message)
{
    const char* icon = type == "ok" ? "info" : "question";
    return call(interp, {"tk_messageBox", "-type", type, "-icon", icon, "-title", title, "-message", message});
}

void settext(Tcl_Interp* interp, const std::string& widget, const std::string& text)
{
    call(interp, {widget, "delete", "0", "end"});
    call(interp, {widget, "insert", "0", text});
}

std::string gettext(Tcl_Interp* interp, const std::string& widget)
{
    return call(interp, {widget, "get"});
}

void putphoto(Tcl_Interp* interp, const std::string& photo, const unsigned char* rgba, int width, int height)
{
    Tk_PhotoHandle handle = Tk_FindPhoto(interp, photo.c_str());
    if (!handle) throw tclerror("no photo image " + photo);
    // Tk only reads the block, though its field is not const.
    Tk_PhotoImageBlock block{const_cast<unsigned char*>(rgba), width, height, width * 4, 4, {0, 1, 2, 3}};
    // SET replaces the old pixels together with their alpha, where overlaying would blend into
    // them.
    if (Tk_PhotoPutBlock(interp, handle, &block, 0, 0, width, height, TK_PHOTO_COMPOSITE_SET) != TCL_OK)
        throw tclerror(Tcl_GetStringResult(interp));
}

}  // namespace gui
