// The in-process server's class exports and its class factory, which makes the
// DirectShow camera filter or the Windows 11 camera's activation object.
#include <dshow.h>
#include <windows.h>

#include <new>

#include "wincam/camera_ids.hpp"
#include "wincam/windows/camera_activate.hpp"
#include "wincam/windows/camera_filter.hpp"
#include "wincam/windows/com_object.hpp"
#include "wincam/windows/media_types.hpp"
#include "wincam/windows/mf_functions.hpp"

namespace corvalith::wincam {

namespace {

class CameraClassFactory final : public ComObject, public IClassFactory {
 public:
  explicit CameraClassFactory(bool media_foundation) : media_foundation_(media_foundation) {}

  CORVALITH_COM_UNKNOWN

  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (out == nullptr || null_ref(&iid)) return E_POINTER;
    *out = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    try {
      IUnknown* made = nullptr;
      if (media_foundation_) {
        IMFAttributes* store = nullptr;
        if (const HRESULT hr = create_mf_attributes(&store); FAILED(hr)) return hr;
        made = make_camera_activate(store);
      } else {
        made = make_camera_filter();
      }
      if (made == nullptr) return E_OUTOFMEMORY;
      const HRESULT hr = made->QueryInterface(iid, out);
      made->Release();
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

 private:
  bool media_foundation_;
};

}  // namespace

}  // namespace corvalith::wincam

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  using namespace corvalith::wincam;
  if (null_ref(&clsid) || null_ref(&iid) || out == nullptr) return E_POINTER;
  *out = nullptr;
  const bool media_foundation = IsEqualCLSID(clsid, to_guid(CLSID_CameraActivate));
  if (!media_foundation && !IsEqualCLSID(clsid, to_guid(CLSID_CameraFilter))) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new (std::nothrow) CameraClassFactory(media_foundation);
  if (factory == nullptr) return E_OUTOFMEMORY;
  const HRESULT hr = factory->QueryInterface(iid, out);
  factory->Release();
  return hr;
}

// COM loads the library once per process and it stays loaded.
extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return S_FALSE; }
