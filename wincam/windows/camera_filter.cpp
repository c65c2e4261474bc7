#include "wincam/windows/camera_filter.hpp"

#include <cwchar>
#include <new>

#include "wincam/camera_ids.hpp"
#include "wincam/windows/capture_pin.hpp"
#include "wincam/windows/com_object.hpp"
#include "wincam/windows/enumerators.hpp"
#include "wincam/windows/filter_shared.hpp"
#include "wincam/windows/media_types.hpp"

namespace corvalith::wincam {

namespace {

class CameraFilter final : public ComObject, public IBaseFilter, public IAMFilterMiscFlags {
 public:
  CameraFilter(std::shared_ptr<FilterShared> shared, IPin* pin) : shared_(std::move(shared)), pin_(pin) {}
  ~CameraFilter() override {
    std::optional<StreamRun> run;
    {
      std::lock_guard g(shared_->lock);
      shared_->filter = nullptr;
      shared_->graph = nullptr;
      if (shared_->allocator != nullptr) shared_->allocator->Decommit();
      run = std::move(shared_->run);
      shared_->run.reset();
    }
    end_stream_run(std::move(run));
    pin_->Release();
  }

  CORVALITH_COM_UNKNOWN

  // IPersist
  STDMETHODIMP GetClassID(CLSID* out) override {
    if (out == nullptr) return E_POINTER;
    *out = to_guid(CLSID_CameraFilter);
    return S_OK;
  }

  // IMediaFilter
  STDMETHODIMP Stop() override {
    std::optional<StreamRun> run;
    {
      std::lock_guard g(shared_->lock);
      shared_->state = State_Stopped;
      // Releases a streaming thread waiting in GetBuffer.
      if (shared_->allocator != nullptr) shared_->allocator->Decommit();
      run = std::move(shared_->run);
      shared_->run.reset();
    }
    end_stream_run(std::move(run));
    return S_OK;
  }
  STDMETHODIMP Pause() override {
    std::lock_guard g(shared_->lock);
    return guarded([&] { return pause_locked(); });
  }
  STDMETHODIMP Run(REFERENCE_TIME start) override {
    std::lock_guard g(shared_->lock);
    if (shared_->state == State_Stopped) {
      if (const HRESULT hr = guarded([&] { return pause_locked(); }); FAILED(hr)) return hr;
    }
    shared_->start_time = start;
    shared_->state = State_Running;
    return S_OK;
  }
  STDMETHODIMP GetState(DWORD, FILTER_STATE* out) override {
    if (out == nullptr) return E_POINTER;
    std::lock_guard g(shared_->lock);
    *out = shared_->state;
    return S_OK;
  }
  STDMETHODIMP SetSyncSource(IReferenceClock* clock) override {
    std::lock_guard g(shared_->lock);
    IReferenceClock* old = shared_->clock;
    shared_->clock = take_ref(clock);
    drop_ref(old);
    return S_OK;
  }
  STDMETHODIMP GetSyncSource(IReferenceClock** out) override {
    if (out == nullptr) return E_POINTER;
    std::lock_guard g(shared_->lock);
    *out = take_ref(shared_->clock);
    return S_OK;
  }

  // IBaseFilter
  STDMETHODIMP EnumPins(IEnumPins** out) override {
    if (out == nullptr) return E_POINTER;
    *out = make_pin_enumerator(pin_);
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  STDMETHODIMP FindPin(LPCWSTR id, IPin** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (id == nullptr || std::wcscmp(id, L"Capture") != 0) return VFW_E_NOT_FOUND;
    *out = take_ref(pin_);
    return S_OK;
  }
  STDMETHODIMP QueryFilterInfo(FILTER_INFO* info) override {
    if (info == nullptr) return E_POINTER;
    *info = FILTER_INFO{};
    std::lock_guard g(shared_->lock);
    std::wcsncpy(info->achName, shared_->name.c_str(), MAX_FILTER_NAME - 1);
    info->pGraph = take_ref(shared_->graph);
    return S_OK;
  }
  STDMETHODIMP JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override {
    return guarded([&] {
      std::lock_guard g(shared_->lock);
      shared_->graph = graph;
      shared_->name = name != nullptr ? name : L"";
      return S_OK;
    });
  }
  STDMETHODIMP QueryVendorInfo(LPWSTR*) override { return E_NOTIMPL; }

  // IAMFilterMiscFlags
  STDMETHODIMP_(ULONG) GetMiscFlags() override { return AM_FILTER_MISC_FLAGS_IS_SOURCE; }

 protected:
  IUnknown* identity() override { return static_cast<IBaseFilter*>(this); }
  void* table_for(REFIID iid) override {
    if (IsEqualIID(iid, IID_IBaseFilter) || IsEqualIID(iid, IID_IMediaFilter) || IsEqualIID(iid, IID_IPersist)) {
      return static_cast<IBaseFilter*>(this);
    }
    if (IsEqualIID(iid, IID_IAMFilterMiscFlags)) return static_cast<IAMFilterMiscFlags*>(this);
    return nullptr;
  }

 private:
  HRESULT pause_locked() {
    if (shared_->state == State_Stopped) {
      if (const HRESULT hr = start_streaming(*shared_, shared_); FAILED(hr)) return hr;
    }
    shared_->state = State_Paused;
    return S_OK;
  }

  std::shared_ptr<FilterShared> shared_;
  IPin* pin_;
};

}  // namespace

IBaseFilter* make_camera_filter() {
  auto shared = std::make_shared<FilterShared>();
  IPin* pin = make_capture_pin(shared);
  if (pin == nullptr) return nullptr;
  auto* filter = new (std::nothrow) CameraFilter(shared, pin);
  if (filter == nullptr) {
    pin->Release();
    return nullptr;
  }
  std::lock_guard g(shared->lock);
  shared->filter = static_cast<IBaseFilter*>(filter);
  return static_cast<IBaseFilter*>(filter);
}

}  // namespace corvalith::wincam
