// platform.cpp: DPI awareness and file drops, the Windows way and the Linux way.
#include "platform.hpp"

#include "tkglue.hpp"

#ifdef _WIN32
#include "comobject.hpp"

#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace gui {

namespace {

// Looked up at run time: shcore exists only from Windows 8.1 on.
using getprocessdpiawareness = HRESULT(WINAPI*)(HANDLE, int*);
using setprocessdpiawareness = HRESULT(WINAPI*)(int);
using setprocessdpiaware = BOOL(WINAPI*)(void);

// Kept for a debugger only; nothing depends on whether the calls succeeded.
[[maybe_unused]] HRESULT getresult = 0;
[[maybe_unused]] int awareness = 0;
[[maybe_unused]] HRESULT setresult = 0;
[[maybe_unused]] BOOL oldsetresult = FALSE;

// GetProcAddress gives a generic pointer; void(*)() converts to any function type unwarned.
template <typename F>
F lookup(HMODULE library, const char* name)
{
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

FORMATETC fileformat() { return {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

bool offersfiles(IDataObject* data)
{
    FORMATETC format = fileformat();
    return data && data->QueryGetData(&format) == S_OK;
}

// Copy, or link when the source allows no copy; never move: the picture is only read, and a
// move would have the source delete it afterwards.
DWORD dropeffect(DWORD allowed)
{
    if (allowed & DROPEFFECT_COPY) return DROPEFFECT_COPY;
    if (allowed & DROPEFFECT_LINK) return DROPEFFECT_LINK;
    return DROPEFFECT_NONE;
}

std::string toutf8(const std::wstring& w)
{
    if (w.empty() || w.size() > INT_MAX) return {};
    const int wn = static_cast<int>(w.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), wn, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), wn, s.data(), n, nullptr, nullptr);
    return s;
}

// The dropped files as a Tcl list of UTF-8 paths; nullptr when `data` holds no file.
Tcl_Obj* droppedfiles(IDataObject* data)
{
    FORMATETC format = fileformat();
    STGMEDIUM medium{};
    if (!data || data->GetData(&format, &medium) != S_OK) return nullptr;
    Tcl_Obj* list = nullptr;
    if (medium.tymed == TYMED_HGLOBAL) {
        HDROP drop = static_cast<HDROP>(medium.hGlobal);
        const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        if (count > 0) list = Tcl_NewListObj(0, nullptr);
        for (UINT i = 0; i < count; ++i) {
            std::wstring name(DragQueryFileW(drop, i, nullptr, 0), L'\0');
            DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size() + 1));
            const std::string path = toutf8(name);
            Tcl_ListObjAppendElement(nullptr, list, Tcl_NewStringObj(path.data(), static_cast<int>(path.size())));
        }
    }
    ReleaseStgMedium(&medium);
    return list;
}

Tcl_Obj* textobj(const std::string& s) { return Tcl_NewStringObj(s.data(), static_cast<int>(s.size())); }

// The drop target of one widget. OLE holds it from RegisterDragDrop until RevokeDragDrop,
// which runs when the widget is destroyed.
class droptarget final : public comobject<IDropTarget, IID_IDropTarget> {
public:
    droptarget(Tcl_Interp* interp, std::string widget) : interp(interp), widget(std::move(widget)) {}

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override
    {
        files = offersfiles(data);
        *effect = files ? dropeffect(*effect) : DROPEFFECT_NONE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override
    {
        *effect = files ? dropeffect(*effect) : DROPEFFECT_NONE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override
    {
        files = false;
        return S_OK;
    }

    // Only queues the <<Drop>>: its handler may open a message box, and the drag source waits
    // until Drop returns.
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override
    {
        files = false;
        Tcl_Obj* paths = droppedfiles(data);
        if (!paths) {
            *effect = DROPEFFECT_NONE;
            return S_OK;
        }
        *effect = dropeffect(*effect);
        try {
            callobjs(interp, {textobj("event"), textobj("generate"), textobj(widget), textobj("<<Drop>>"),
                              textobj("-data"), paths, textobj("-when"), textobj("tail")});
        } catch (...) {
            // The widget is going: nothing to drop on.
        }
        return S_OK;
    }

private:
    Tcl_Interp* interp;  // the interpreter that owns the widget
    std::string widget;  // the widget's path name
    bool files = false;  // whether the drag under way offers files
};

// The HWND of a Tk window, from the hexadecimal id that Tk gives for it.
HWND windowof(const std::string& id)
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::stoull(id, nullptr, 16)));
}

// Bound to <Destroy> of each drop target widget, with its HWND: OLE lets go of the target.
void revokedrop(Tcl_Interp*, const std::vector<std::string>& args)
{
    if (!args.empty()) RevokeDragDrop(windowof(args[0]));
}

}  // namespace

void makedpiaware()
{
    if (HMODULE shcore = LoadLibraryW(L"shcore.dll")) {
        if (auto get = lookup<getprocessdpiawareness>(shcore, "GetProcessDpiAwareness"))
            getresult = get(nullptr, &awareness);
        if (auto set = lookup<setprocessdpiawareness>(shcore, "SetProcessDpiAwareness"))
            setresult = set(2);  // per-monitor aware
        FreeLibrary(shcore);
    }
    if (HMODULE user32 = LoadLibraryW(L"user32.dll")) {
        if (auto set = lookup<setprocessdpiaware>(user32, "SetProcessDPIAware")) oldsetresult = set();
        FreeLibrary(user32);
    }
}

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

void startdrops(Tcl_Interp* interp)
{
    // Tk runs on this one thread, a single-threaded apartment, as OLE drops need.
    if (FAILED(OleInitialize(nullptr))) throw tclerror("cannot start OLE for file drops");
    addcommand(interp, "revokedrop", revokedrop);
}

void registerdrop(Tcl_Interp* interp, const std::string& widget)
{
    // Tk puts the -data of event generate into %d, as one word.
    call(interp, {"bind", widget, "<<Drop>>", "drop1 %d"});
    // winfo id makes the widget's window when it does not exist yet; Tk gives its HWND.
    const std::string id = call(interp, {"winfo", "id", widget});
    droptarget* target = new droptarget(interp, widget);
    const HRESULT hr = RegisterDragDrop(windowof(id), target);
    target->Release();  // OLE keeps its own reference while registered
    if (FAILED(hr)) throw tclerror("cannot take drops on " + widget);
    // %i is the HWND of the window being destroyed.
    call(interp, {"bind", widget, "<Destroy>", "+revokedrop %i"});
}

}  // namespace gui

#else

namespace gui {

void makedpiaware() {}

void findtcllibrary(Tcl_Interp*) {}

void startdrops(Tcl_Interp* interp) { call(interp, {"package", "require", "tkdnd"}); }

void registerdrop(Tcl_Interp* interp, const std::string& widget)
{
    call(interp, {"tkdnd::drop_target", "register", widget, "DND_Files"});
    // tkdnd puts the data into %D as one list element.
    call(interp, {"bind", widget, "<<Drop>>", "drop1 %D"});
}

}  // namespace gui

#endif
