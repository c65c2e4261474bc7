#include "wincam/windows/com_object.hpp"

#include <new>

namespace corvalith::wincam {

namespace {

// IMarshal for an object: holds the object and the system's free-threaded
// marshaler and passes every call to the latter. Any other interface is the
// object's own, so identity stays the object's.
class AgileMarshal final : public IMarshal {
 public:
  AgileMarshal(IUnknown* owner, IMarshal* inner) : owner_(owner), inner_(inner) {}
  ~AgileMarshal() {
    inner_->Release();
    owner_->Release();
  }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IMarshal)) {
      AddRef();
      *out = static_cast<IMarshal*>(this);
      return S_OK;
    }
    return owner_->QueryInterface(iid, out);
  }
  STDMETHODIMP_(ULONG) AddRef() override { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG n = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (n == 0) delete this;
    return n;
  }

  STDMETHODIMP GetUnmarshalClass(REFIID iid, void* pv, DWORD dest, void* reserved, DWORD flags, CLSID* clsid) override {
    return inner_->GetUnmarshalClass(iid, pv, dest, reserved, flags, clsid);
  }
  STDMETHODIMP GetMarshalSizeMax(REFIID iid, void* pv, DWORD dest, void* reserved, DWORD flags, DWORD* size) override {
    return inner_->GetMarshalSizeMax(iid, pv, dest, reserved, flags, size);
  }
  STDMETHODIMP MarshalInterface(IStream* stream, REFIID iid, void* pv, DWORD dest, void* reserved,
                                DWORD flags) override {
    return inner_->MarshalInterface(stream, iid, pv, dest, reserved, flags);
  }
  STDMETHODIMP UnmarshalInterface(IStream* stream, REFIID iid, void** out) override {
    return inner_->UnmarshalInterface(stream, iid, out);
  }
  STDMETHODIMP ReleaseMarshalData(IStream* stream) override { return inner_->ReleaseMarshalData(stream); }
  STDMETHODIMP DisconnectObject(DWORD reserved) override { return inner_->DisconnectObject(reserved); }

 private:
  std::atomic<ULONG> count_{1};
  IUnknown* owner_;
  IMarshal* inner_;
};

}  // namespace

// C callers may pass a null IID; the compiler may not assume a reference is never one.
__attribute__((noipa)) bool null_ref(const void* p) { return p == nullptr; }

HRESULT ComObject::query(REFIID iid, void** out) {
  if (out == nullptr || null_ref(&iid)) return E_POINTER;
  *out = nullptr;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IAgileObject)) {
    *out = identity();
    add_ref();
    return S_OK;
  }
  if (void* table = table_for(iid)) {
    *out = table;
    add_ref();
    return S_OK;
  }
  if (IsEqualIID(iid, IID_IMarshal)) {
    IUnknown* ftm = nullptr;
    const HRESULT hr = CoCreateFreeThreadedMarshaler(nullptr, &ftm);
    if (FAILED(hr)) return hr;
    IMarshal* inner = nullptr;
    const HRESULT q = ftm->QueryInterface(IID_IMarshal, reinterpret_cast<void**>(&inner));
    ftm->Release();
    if (FAILED(q)) return q;
    add_ref();
    *out = static_cast<IMarshal*>(new (std::nothrow) AgileMarshal(identity(), inner));
    if (*out == nullptr) {
      inner->Release();
      release();
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }
  return E_NOINTERFACE;
}

}  // namespace corvalith::wincam
