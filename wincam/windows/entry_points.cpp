// The in-process server's class exports and its class factory. The factory makes
// the DirectShow camera filter; the Media Foundation camera class is not made by
// this build (its factory is not offered: CLASS_E_CLASSNOTAVAILABLE).
#include <dshow.h>
#include <windows.h>

#include <new>

#include "wincam/camera_ids.hpp"
#include "wincam/windows/camera_filter.hpp"
#include "wincam/windows/com_object.hpp"
#include "wincam/windows/media_types.hpp"

namespace corvalith::wincam {

namespace {

class CameraClassFactory final : public ComObject, public IClassFactory {
 public:
  CORVALITH_COM_UNKNOWN

  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (out == nullptr || null_ref(&iid)) return E_POINTER;
    *out = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    try {
      IBaseFilter* filter = make_camera_filter();
      if (filter == nullptr) return E_OUTOFMEMORY;
      const HRESULT hr = filter->QueryInterface(iid, out);
      filter->Release();
      return hr;
    } catch (...) {
      return E_OUTOFMEMORY;
    }
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }

 protected:
  IUnknown* identity() override { return static_cast<IClassFactory*>(this); }
  void* table_for(REFIID iid) override {
    return IsEqualIID(iid, IID_IClassFactory) ? static_cast<IClassFactory*>(this) : nullptr;
  }
};

}  // namespace

}  // namespace corvalith::wincam

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  using namespace corvalith::wincam;
  if (null_ref(&clsid) || null_ref(&iid) || out == nullptr) return E_POINTER;
  *out = nullptr;
  if (!IsEqualCLSID(clsid, to_guid(CLSID_CameraFilter))) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new (std::nothrow) CameraClassFactory();
  if (factory == nullptr) return E_OUTOFMEMORY;
  const HRESULT hr = factory->QueryInterface(iid, out);
  factory->Release();
  return hr;
}

// COM loads the library once per process and it stays loaded.
extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return S_FALSE; }
