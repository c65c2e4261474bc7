#include "wincam/windows/capture_pin.hpp"

#include <cstring>
#include <cwchar>
#include <new>
#include <vector>

#include "wincam/camera_ids.hpp"
#include "wincam/windows/com_object.hpp"
#include "wincam/windows/enumerators.hpp"
#include "wincam/windows/media_types.hpp"
#include "wincam/windows/stream_thread.hpp"

namespace corvalith::wincam {

namespace {

constexpr wchar_t kPinName[] = L"Capture";

// The subtype's FOURCC when it is one of the FOURCC-based subtypes.
std::optional<std::uint32_t> fourcc_of_subtype(const GUID& subtype) {
  const Guid g = from_guid(subtype);
  if (fourcc_subtype(g.data1) == g) return g.data1;
  return std::nullopt;
}

class CapturePin final : public ComObject, public IPin, public IAMStreamConfig, public IKsPropertySet {
 public:
  explicit CapturePin(std::shared_ptr<FilterShared> shared) : shared_(std::move(shared)) {}

  CORVALITH_COM_UNKNOWN

  // IPin
  STDMETHODIMP Connect(IPin* receive, const AM_MEDIA_TYPE* type) override;
  STDMETHODIMP ReceiveConnection(IPin*, const AM_MEDIA_TYPE*) override { return E_UNEXPECTED; }
  STDMETHODIMP Disconnect() override;
  STDMETHODIMP ConnectedTo(IPin** out) override {
    if (out == nullptr) return E_POINTER;
    std::lock_guard g(shared_->lock);
    *out = take_ref(shared_->connected_pin);
    return *out != nullptr ? S_OK : VFW_E_NOT_CONNECTED;
  }
  STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE* out) override {
    if (out == nullptr) return E_POINTER;
    std::lock_guard g(shared_->lock);
    if (shared_->connected_pin == nullptr || !shared_->connected_format) {
      *out = AM_MEDIA_TYPE{};
      return VFW_E_NOT_CONNECTED;
    }
    return am_media_type_of(*shared_->connected_format, *out);
  }
  STDMETHODIMP QueryPinInfo(PIN_INFO* info) override {
    if (info == nullptr) return E_POINTER;
    *info = PIN_INFO{};
    {
      std::lock_guard g(shared_->lock);
      info->pFilter = take_ref(shared_->filter);
    }
    info->dir = PINDIR_OUTPUT;
    std::wcsncpy(info->achName, kPinName, MAX_PIN_NAME - 1);
    return S_OK;
  }
  STDMETHODIMP QueryDirection(PIN_DIRECTION* out) override {
    if (out == nullptr) return E_POINTER;
    *out = PINDIR_OUTPUT;
    return S_OK;
  }
  STDMETHODIMP QueryId(LPWSTR* out) override {
    if (out == nullptr) return E_POINTER;
    *out = static_cast<LPWSTR>(CoTaskMemAlloc(sizeof kPinName));
    if (*out == nullptr) return E_OUTOFMEMORY;
    std::memcpy(*out, kPinName, sizeof kPinName);
    return S_OK;
  }
  STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE* type) override {
    return format_from_am_media_type(type, kDefaultFrameDuration) ? S_OK : S_FALSE;
  }
  STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    return guarded([&] {
      *out = make_media_type_enumerator(std::make_shared<const std::vector<CameraFormat>>(formats()));
      return *out != nullptr ? S_OK : E_OUTOFMEMORY;
    });
  }
  STDMETHODIMP QueryInternalConnections(IPin**, ULONG*) override { return E_NOTIMPL; }
  STDMETHODIMP EndOfStream() override { return E_UNEXPECTED; }
  STDMETHODIMP BeginFlush() override { return E_UNEXPECTED; }
  STDMETHODIMP EndFlush() override { return E_UNEXPECTED; }
  STDMETHODIMP NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override { return S_OK; }

  // IAMStreamConfig
  STDMETHODIMP SetFormat(AM_MEDIA_TYPE* type) override {
    std::lock_guard g(shared_->lock);
    if (type == nullptr) {
      shared_->preferred_format.reset();
      return S_OK;
    }
    const auto f = format_from_am_media_type(type, kDefaultFrameDuration);
    if (!f) return VFW_E_TYPE_NOT_ACCEPTED;
    if (shared_->connected_pin != nullptr && shared_->connected_format != f) return VFW_E_ALREADY_CONNECTED;
    shared_->preferred_format = f;
    return S_OK;
  }
  STDMETHODIMP GetFormat(AM_MEDIA_TYPE** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    return guarded([&] {
      std::lock_guard g(shared_->lock);
      CameraFormat f;
      if (shared_->connected_pin != nullptr && shared_->connected_format) {
        f = *shared_->connected_format;
      } else if (shared_->preferred_format) {
        f = *shared_->preferred_format;
      } else {
        f = pin_formats(std::nullopt).front();
      }
      return new_am_media_type(f, out);
    });
  }
  STDMETHODIMP GetNumberOfCapabilities(int* count, int* size) override {
    if (count == nullptr || size == nullptr) return E_POINTER;
    return guarded([&] {
      *count = static_cast<int>(formats().size());
      *size = sizeof(VIDEO_STREAM_CONFIG_CAPS);
      return S_OK;
    });
  }
  STDMETHODIMP GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps) override {
    if (type == nullptr || caps == nullptr) return E_POINTER;
    return guarded([&] {
      const auto list = formats();
      if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return S_FALSE;
      const HRESULT hr = new_am_media_type(list[index], type);
      if (FAILED(hr)) return hr;
      const VIDEO_STREAM_CONFIG_CAPS record = stream_caps_of(list[index]);
      std::memcpy(caps, &record, sizeof record);
      return S_OK;
    });
  }

  // IKsPropertySet: the pin's category only.
  STDMETHODIMP Set(REFGUID, DWORD, LPVOID, DWORD, LPVOID, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP Get(REFGUID set, DWORD id, LPVOID, DWORD, LPVOID data, DWORD size, DWORD* returned) override {
    if (const HRESULT hr = supported(set, id); FAILED(hr)) return hr;
    if (returned != nullptr) *returned = sizeof(GUID);
    if (data == nullptr) return S_OK;
    if (size < sizeof(GUID)) return E_INVALIDARG;
    const GUID category = to_guid(kPinCategoryCapture);
    std::memcpy(data, &category, sizeof category);
    return S_OK;
  }
  STDMETHODIMP QuerySupported(REFGUID set, DWORD id, DWORD* support) override {
    if (const HRESULT hr = supported(set, id); FAILED(hr)) return hr;
    if (support != nullptr) *support = KSPROPERTY_SUPPORT_GET;
    return S_OK;
  }

 protected:
  IUnknown* identity() override { return static_cast<IPin*>(this); }
  void* table_for(REFIID iid) override {
    if (IsEqualIID(iid, IID_IPin)) return static_cast<IPin*>(this);
    if (IsEqualIID(iid, IID_IAMStreamConfig)) return static_cast<IAMStreamConfig*>(this);
    if (IsEqualIID(iid, IID_IKsPropertySet)) return static_cast<IKsPropertySet*>(this);
    return nullptr;
  }

 private:
  static HRESULT supported(REFGUID set, DWORD id) {
    if (null_ref(&set) || !IsEqualGUID(set, AMPROPSETID_Pin)) return E_PROP_SET_UNSUPPORTED;
    if (id != AMPROPERTY_PIN_CATEGORY) return E_PROP_ID_UNSUPPORTED;
    return S_OK;
  }
  std::vector<CameraFormat> formats() {
    std::lock_guard g(shared_->lock);
    return pin_formats(shared_->preferred_format);
  }
  HRESULT connect(IPin* receive, const AM_MEDIA_TYPE* type);
  // Allocator and input for one candidate, or the failure (the caller disconnects).
  HRESULT negotiate(IPin* receive, const CameraFormat& f, IMemInputPin*& input, IMemAllocator*& allocator);

  std::shared_ptr<FilterShared> shared_;
};

HRESULT CapturePin::negotiate(IPin* receive, const CameraFormat& f, IMemInputPin*& input, IMemAllocator*& allocator) {
  HRESULT hr = receive->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&input));
  if (FAILED(hr)) return hr;
  if (FAILED(input->GetAllocator(&allocator)) || allocator == nullptr) {
    allocator = nullptr;
    hr = CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                          reinterpret_cast<void**>(&allocator));
    if (FAILED(hr)) return hr;
  }
  const auto bytes = static_cast<long>(frame_bytes(f));
  ALLOCATOR_PROPERTIES wanted{3, bytes, 1, 0};
  ALLOCATOR_PROPERTIES required{};
  if (SUCCEEDED(input->GetAllocatorRequirements(&required))) {
    wanted.cBuffers = required.cBuffers < 3 ? 3 : required.cBuffers;
    wanted.cbBuffer = required.cbBuffer > bytes ? required.cbBuffer : bytes;
    wanted.cbAlign = required.cbAlign < 1 ? 1 : required.cbAlign;
    wanted.cbPrefix = required.cbPrefix < 0 ? 0 : required.cbPrefix;
  }
  ALLOCATOR_PROPERTIES actual{};
  hr = allocator->SetProperties(&wanted, &actual);
  if (FAILED(hr)) return hr;
  if (actual.cbBuffer < bytes) return E_FAIL;
  return input->NotifyAllocator(allocator, FALSE);
}

HRESULT CapturePin::Connect(IPin* receive, const AM_MEDIA_TYPE* type) {
  if (receive == nullptr) return E_POINTER;
  return guarded([&] { return connect(receive, type); });
}

HRESULT CapturePin::connect(IPin* receive, const AM_MEDIA_TYPE* type) {
  std::vector<CameraFormat> candidates;
  {
    std::lock_guard g(shared_->lock);
    if (shared_->connected_pin != nullptr) return VFW_E_ALREADY_CONNECTED;
    if (shared_->state != State_Stopped) return VFW_E_NOT_STOPPED;
    if (const auto f = format_from_am_media_type(type, kDefaultFrameDuration)) {
      candidates.push_back(*f);
    } else if (type != nullptr && !IsEqualGUID(type->subtype, GUID_NULL)) {
      // A partial media type: its subtype alone picks from the list.
      if (const auto code = fourcc_of_subtype(type->subtype)) {
        for (const auto& f : pin_formats(shared_->preferred_format)) {
          if (fourcc_of_kind(f.kind) == *code) candidates.push_back(f);
        }
      }
    } else {
      candidates = pin_formats(shared_->preferred_format);
    }
  }
  for (const auto& f : candidates) {
    AM_MEDIA_TYPE mt;
    if (FAILED(am_media_type_of(f, mt))) continue;
    const HRESULT offered = receive->ReceiveConnection(static_cast<IPin*>(this), &mt);
    free_media_type_block(mt);
    if (FAILED(offered)) continue;
    IMemInputPin* input = nullptr;
    IMemAllocator* allocator = nullptr;
    if (FAILED(negotiate(receive, f, input, allocator))) {
      drop_ref(allocator);
      drop_ref(input);
      receive->Disconnect();
      continue;
    }
    std::lock_guard g(shared_->lock);
    drop_ref(shared_->connected_pin);
    drop_ref(shared_->input);
    drop_ref(shared_->allocator);
    shared_->connected_pin = take_ref(receive);
    shared_->input = input;
    shared_->allocator = allocator;
    shared_->connected_format = f;
    return S_OK;
  }
  return VFW_E_NO_ACCEPTABLE_TYPES;
}

HRESULT CapturePin::Disconnect() {
  std::lock_guard g(shared_->lock);
  if (shared_->state != State_Stopped) return VFW_E_NOT_STOPPED;
  if (shared_->connected_pin == nullptr) return S_FALSE;
  drop_ref(shared_->connected_pin);
  drop_ref(shared_->input);
  drop_ref(shared_->allocator);
  shared_->connected_format.reset();
  return S_OK;
}

}  // namespace

IPin* make_capture_pin(std::shared_ptr<FilterShared> shared) {
  return static_cast<IPin*>(new (std::nothrow) CapturePin(std::move(shared)));
}

HRESULT start_streaming(FilterShared& shared, const std::shared_ptr<FilterShared>& keep) {
  if (shared.input == nullptr || shared.allocator == nullptr || !shared.connected_format) return S_OK;
  if (const HRESULT hr = shared.allocator->Commit(); FAILED(hr)) return hr;
  std::optional<StreamRun> old = std::move(shared.run);
  shared.run.reset();
  IMemInputPin* input = take_ref(shared.input);
  IMemAllocator* allocator = take_ref(shared.allocator);
  try {
    auto stop = std::make_shared<std::atomic<bool>>(false);
    shared.run =
        StreamRun{stop, std::thread(run_stream_thread, keep, stop, input, allocator, *shared.connected_format)};
  } catch (...) {
    // No thread: the filter is paused and delivers nothing until the next start.
    input->Release();
    allocator->Release();
  }
  if (old) {
    old->stop->store(true, std::memory_order_release);
    if (old->thread.joinable()) old->thread.detach();
  }
  return S_OK;
}

}  // namespace corvalith::wincam
