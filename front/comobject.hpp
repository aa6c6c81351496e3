// comobject.hpp: Windows only. The IUnknown part of a COM object that implements one
// interface, for the drop target of platform.cpp and the test programs' drag source.
//
//   class droptarget final : public comobject<IDropTarget, IID_IDropTarget> { ... };
//   droptarget* t = new droptarget(...);   // holds one reference, the creator's
//   t->Release();                          // the last Release deletes it
#pragma once

#include <windows.h>
#include <unknwn.h>

template <class Interface, const IID& interfaceid>
class comobject : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, interfaceid)) {
            *out = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --refs;
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~comobject() = default;

private:
    ULONG refs = 1;  // COM reference count; the creator holds the first
};
