#include "wincam/windows/camera_activate.hpp"

#include <mfidl.h>

#include <mutex>
#include <new>

#include "wincam/windows/com_object.hpp"
#include "wincam/windows/media_source.hpp"

namespace corvalith::wincam {

namespace {

class CameraActivate final : public ComObject, public IMFActivate {
 public:
  explicit CameraActivate(IMFAttributes* store) : store_(store) {}
  ~CameraActivate() override {
    drop_ref(source_);
    store_->Release();
  }

  CORVALITH_COM_UNKNOWN

  // IMFAttributes: the store's, unchanged.
  STDMETHODIMP GetItem(REFGUID key, PROPVARIANT* value) override { return store_->GetItem(key, value); }
  STDMETHODIMP GetItemType(REFGUID key, MF_ATTRIBUTE_TYPE* type) override { return store_->GetItemType(key, type); }
  STDMETHODIMP CompareItem(REFGUID key, REFPROPVARIANT value, BOOL* result) override {
    return store_->CompareItem(key, value, result);
  }
  STDMETHODIMP Compare(IMFAttributes* theirs, MF_ATTRIBUTES_MATCH_TYPE type, BOOL* result) override {
    return store_->Compare(theirs, type, result);
  }
  STDMETHODIMP GetUINT32(REFGUID key, UINT32* value) override { return store_->GetUINT32(key, value); }
  STDMETHODIMP GetUINT64(REFGUID key, UINT64* value) override { return store_->GetUINT64(key, value); }
  STDMETHODIMP GetDouble(REFGUID key, double* value) override { return store_->GetDouble(key, value); }
  STDMETHODIMP GetGUID(REFGUID key, GUID* value) override { return store_->GetGUID(key, value); }
  STDMETHODIMP GetStringLength(REFGUID key, UINT32* length) override { return store_->GetStringLength(key, length); }
  STDMETHODIMP GetString(REFGUID key, LPWSTR value, UINT32 size, UINT32* length) override {
    return store_->GetString(key, value, size, length);
  }
  STDMETHODIMP GetAllocatedString(REFGUID key, LPWSTR* value, UINT32* length) override {
    return store_->GetAllocatedString(key, value, length);
  }
  STDMETHODIMP GetBlobSize(REFGUID key, UINT32* size) override { return store_->GetBlobSize(key, size); }
  STDMETHODIMP GetBlob(REFGUID key, UINT8* buffer, UINT32 size, UINT32* got) override {
    return store_->GetBlob(key, buffer, size, got);
  }
  STDMETHODIMP GetAllocatedBlob(REFGUID key, UINT8** buffer, UINT32* size) override {
    return store_->GetAllocatedBlob(key, buffer, size);
  }
  STDMETHODIMP GetUnknown(REFGUID key, REFIID iid, LPVOID* out) override { return store_->GetUnknown(key, iid, out); }
  STDMETHODIMP SetItem(REFGUID key, REFPROPVARIANT value) override { return store_->SetItem(key, value); }
  STDMETHODIMP DeleteItem(REFGUID key) override { return store_->DeleteItem(key); }
  STDMETHODIMP DeleteAllItems() override { return store_->DeleteAllItems(); }
  STDMETHODIMP SetUINT32(REFGUID key, UINT32 value) override { return store_->SetUINT32(key, value); }
  STDMETHODIMP SetUINT64(REFGUID key, UINT64 value) override { return store_->SetUINT64(key, value); }
  STDMETHODIMP SetDouble(REFGUID key, double value) override { return store_->SetDouble(key, value); }
  STDMETHODIMP SetGUID(REFGUID key, REFGUID value) override { return store_->SetGUID(key, value); }
  STDMETHODIMP SetString(REFGUID key, LPCWSTR value) override { return store_->SetString(key, value); }
  STDMETHODIMP SetBlob(REFGUID key, const UINT8* buffer, UINT32 size) override {
    return store_->SetBlob(key, buffer, size);
  }
  STDMETHODIMP SetUnknown(REFGUID key, IUnknown* value) override { return store_->SetUnknown(key, value); }
  STDMETHODIMP LockStore() override { return store_->LockStore(); }
  STDMETHODIMP UnlockStore() override { return store_->UnlockStore(); }
  STDMETHODIMP GetCount(UINT32* count) override { return store_->GetCount(count); }
  STDMETHODIMP GetItemByIndex(UINT32 index, GUID* key, PROPVARIANT* value) override {
    return store_->GetItemByIndex(index, key, value);
  }
  STDMETHODIMP CopyAllItems(IMFAttributes* destination) override { return store_->CopyAllItems(destination); }

  // IMFActivate
  STDMETHODIMP ActivateObject(REFIID iid, void** out) override {
    if (out == nullptr || null_ref(&iid)) return E_POINTER;
    *out = nullptr;
    return guarded([&] {
      std::lock_guard g(lock_);
      if (source_ == nullptr) {
        IMFMediaSourceEx* built = nullptr;
        if (const HRESULT hr = build_camera_source(store_, &built); FAILED(hr)) return hr;
        source_ = built;
      }
      return source_->QueryInterface(iid, out);
    });
  }
  STDMETHODIMP ShutdownObject() override {
    IMFMediaSourceEx* source = take_source();
    if (source != nullptr) {
      source->Shutdown();
      source->Release();
    }
    return S_OK;
  }
  STDMETHODIMP DetachObject() override {
    IMFMediaSourceEx* source = take_source();
    drop_ref(source);
    return S_OK;
  }

 protected:
  IUnknown* identity() override { return static_cast<IMFActivate*>(this); }
  void* table_for(REFIID iid) override {
    if (IsEqualIID(iid, IID_IMFActivate) || IsEqualIID(iid, IID_IMFAttributes)) return static_cast<IMFActivate*>(this);
    return nullptr;
  }

 private:
  IMFMediaSourceEx* take_source() {
    std::lock_guard g(lock_);
    IMFMediaSourceEx* source = source_;
    source_ = nullptr;
    return source;
  }

  IMFAttributes* store_;
  std::mutex lock_;
  IMFMediaSourceEx* source_ = nullptr;
};

}  // namespace

IMFActivate* make_camera_activate(IMFAttributes* store) {
  auto* activate = new (std::nothrow) CameraActivate(store);
  if (activate == nullptr) store->Release();
  return activate;
}

}  // namespace corvalith::wincam
