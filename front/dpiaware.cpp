// dpiaware.cpp: per-monitor DPI awareness on Windows; nothing elsewhere.
#include "dpiaware.hpp"

#ifdef _WIN32
#include <windows.h>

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

}  // namespace gui

#else

namespace gui {

void makedpiaware() {}

}  // namespace gui

#endif
