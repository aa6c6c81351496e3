// dragsource.exe: a second Windows program that drags files the way the desktop shell does,
// as CF_HDROP with a copy effect allowed.
// Usage: dragsource X Y PATH...   shows a small window at screen point (X, Y) and prints its
// client area on the screen ("x y width height") once it is shown. A press of mouse button 1
// on it starts dragging the PATHs; when the drag ends it prints "dropped" (and exits 0) or
// "not dropped" (and exits 1).
#include "comobject.hpp"

#include <windows.h>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// The DROPFILES block: its header, then each path in UTF-16 ending in a NUL, then one more NUL.
std::vector<char> dropfiles(const std::vector<std::wstring>& paths)
{
    std::wstring names;
    for (const std::wstring& p : paths) names += p + L'\0';
    names += L'\0';
    DROPFILES header{};
    header.pFiles = sizeof header;
    header.fWide = TRUE;
    std::vector<char> block(sizeof header + names.size() * sizeof(wchar_t));
    std::memcpy(block.data(), &header, sizeof header);
    std::memcpy(block.data() + sizeof header, names.data(), names.size() * sizeof(wchar_t));
    return block;
}

FORMATETC fileformat() { return {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

bool isfileformat(const FORMATETC* f) { return f && f->cfFormat == CF_HDROP && (f->tymed & TYMED_HGLOBAL); }

// The dragged data: the files as CF_HDROP in global memory, nothing else.
class filedata final : public comobject<IDataObject, IID_IDataObject> {
public:
    explicit filedata(std::vector<char> block) : block(std::move(block)) {}

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        if (!isfileformat(format)) return DV_E_FORMATETC;
        HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, block.size());
        if (!copy) return E_OUTOFMEMORY;
        std::memcpy(GlobalLock(copy), block.data(), block.size());
        GlobalUnlock(copy);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = copy;
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override
    {
        return isfileformat(format) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override
    {
        out->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override
    {
        if (direction != DATADIR_GET) return E_NOTIMPL;
        FORMATETC format = fileformat();
        return SHCreateStdEnumFmtEtc(1, &format, out);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override
    {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    std::vector<char> block;  // the DROPFILES block handed out by GetData
};

// Drops when button 1 is released, gives up on Escape.
class mousesource final : public comobject<IDropSource, IID_IDropSource> {
public:
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override
    {
        if (escape) return DRAGDROP_S_CANCEL;
        if (!(keys & MK_LBUTTON)) return DRAGDROP_S_DROP;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

std::vector<std::wstring> paths;  // the files to drag, from the command line
bool dropped = false;             // whether the drag ended in a drop that took them

LRESULT CALLBACK windowproc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_LBUTTONDOWN: {
        filedata* data = new filedata(dropfiles(paths));
        mousesource* source = new mousesource;
        DWORD effect = DROPEFFECT_NONE;
        const HRESULT hr = DoDragDrop(data, source, DROPEFFECT_COPY, &effect);
        source->Release();
        data->Release();
        dropped = hr == DRAGDROP_S_DROP && effect == DROPEFFECT_COPY;
        DestroyWindow(hwnd);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 4) {
        std::fprintf(stderr, "usage: dragsource X Y PATH...\n");
        return 2;
    }
    const int x = _wtoi(argv[1]), y = _wtoi(argv[2]);
    for (int i = 3; i < argc; ++i) paths.emplace_back(argv[i]);
    LocalFree(argv);

    if (FAILED(OleInitialize(nullptr))) return 2;
    WNDCLASSW wc{};
    wc.lpfnWndProc = windowproc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_INFOBK + 1);
    wc.lpszClassName = L"dragsource";
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(WS_EX_TOPMOST, L"dragsource", L"drag source", WS_POPUP | WS_VISIBLE, x, y, 160,
                                80, nullptr, nullptr, wc.hInstance, nullptr);
    if (!hwnd) return 2;
    UpdateWindow(hwnd);
    RECT r;
    GetClientRect(hwnd, &r);
    POINT corner{0, 0};
    ClientToScreen(hwnd, &corner);
    std::printf("%ld %ld %ld %ld\n", corner.x, corner.y, r.right - r.left, r.bottom - r.top);
    std::fflush(stdout);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    OleUninitialize();
    std::puts(dropped ? "dropped" : "not dropped");
    std::fflush(stdout);
    return dropped ? 0 : 1;
}
