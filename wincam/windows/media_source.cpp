#include "wincam/windows/media_source.hpp"

#include <mfapi.h>
#include <mferror.h>

#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <vector>

#include "wincam/camera_feeds.hpp"
#include "wincam/camera_formats.hpp"
#include "wincam/camera_ids.hpp"
#include "wincam/windows/com_object.hpp"
#include "wincam/windows/media_types.hpp"
#include "wincam/windows/mf_functions.hpp"
#include "wincam/windows/mf_ids.hpp"
#include "wincam/windows/mf_media_types.hpp"

namespace corvalith::wincam {

namespace {

// What the source and its stream share. The source pointer is not owning (the
// source owns the stream): the source clears it when it shuts down or goes.
struct StreamShared {
  IMFMediaEventQueue* queue = nullptr;
  IMFAttributes* attributes = nullptr;
  IMFStreamDescriptor* descriptor = nullptr;
  std::mutex lock;
  std::optional<camshare::Feed> feed;
  IMFMediaSource* source = nullptr;
  MF_STREAM_STATE state = MF_STREAM_STATE_STOPPED;
  bool shut_down = false;

  ~StreamShared() {
    drop_ref(queue);
    drop_ref(attributes);
    drop_ref(descriptor);
  }
};

PROPVARIANT time_value(MFTIME t) {
  PROPVARIANT v;
  PropVariantInit(&v);
  v.vt = VT_I8;
  v.hVal.QuadPart = t;
  return v;
}

HRESULT queue_empty_event(IMFMediaEventQueue* queue, MediaEventType type) {
  PROPVARIANT empty;
  PropVariantInit(&empty);
  return queue->QueueEventParamVar(type, GUID_NULL, S_OK, &empty);
}

class CameraMediaStream final : public ComObject, public MediaStream2, public KsControl {
 public:
  explicit CameraMediaStream(std::shared_ptr<StreamShared> shared) : shared_(std::move(shared)) {}

  CORVALITH_COM_UNKNOWN

  // IMFMediaEventGenerator: the stream's queue.
  STDMETHODIMP GetEvent(DWORD flags, IMFMediaEvent** event) override { return shared_->queue->GetEvent(flags, event); }
  STDMETHODIMP BeginGetEvent(IMFAsyncCallback* callback, IUnknown* state) override {
    return shared_->queue->BeginGetEvent(callback, state);
  }
  STDMETHODIMP EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event) override {
    return shared_->queue->EndGetEvent(result, event);
  }
  STDMETHODIMP QueueEvent(MediaEventType type, REFGUID extended, HRESULT status, const PROPVARIANT* value) override {
    return shared_->queue->QueueEventParamVar(type, extended, status, value);
  }

  // IMFMediaStream
  STDMETHODIMP GetMediaSource(IMFMediaSource** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    std::lock_guard g(shared_->lock);
    if (shared_->shut_down || shared_->source == nullptr) return MF_E_SHUTDOWN;
    return shared_->source->QueryInterface(IID_IMFMediaSource, reinterpret_cast<void**>(out));
  }
  STDMETHODIMP GetStreamDescriptor(IMFStreamDescriptor** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    std::lock_guard g(shared_->lock);
    if (shared_->shut_down) return MF_E_SHUTDOWN;
    *out = take_ref(shared_->descriptor);
    return S_OK;
  }
  STDMETHODIMP RequestSample(IUnknown* token) override {
    return guarded([&] { return request_sample(token); });
  }

  // IMFMediaStream2
  STDMETHODIMP SetStreamState(MF_STREAM_STATE value) override {
    std::lock_guard g(shared_->lock);
    if (shared_->shut_down) return MF_E_SHUTDOWN;
    shared_->state = value;
    return S_OK;
  }
  STDMETHODIMP GetStreamState(MF_STREAM_STATE* value) override {
    if (value == nullptr) return E_POINTER;
    std::lock_guard g(shared_->lock);
    if (shared_->shut_down) return MF_E_SHUTDOWN;
    *value = shared_->state;
    return S_OK;
  }

  // IKsControl
  STDMETHODIMP KsProperty(void*, ULONG, void*, ULONG, ULONG*) override { return kSetNotFound; }
  STDMETHODIMP KsMethod(void*, ULONG, void*, ULONG, ULONG*) override { return kSetNotFound; }
  STDMETHODIMP KsEvent(void*, ULONG, void*, ULONG, ULONG*) override { return E_NOTIMPL; }

 protected:
  IUnknown* identity() override { return static_cast<MediaStream2*>(this); }
  void* table_for(REFIID iid) override {
    if (IsEqualIID(iid, kIidMediaStream2) || IsEqualIID(iid, IID_IMFMediaStream) ||
        IsEqualIID(iid, IID_IMFMediaEventGenerator)) {
      return static_cast<MediaStream2*>(this);
    }
    if (IsEqualIID(iid, kIidKsControl)) return static_cast<KsControl*>(this);
    return nullptr;
  }

 private:
  HRESULT request_sample(IUnknown* token);

  std::shared_ptr<StreamShared> shared_;
};

HRESULT CameraMediaStream::request_sample(IUnknown* token) {
  {
    std::lock_guard g(shared_->lock);
    if (shared_->shut_down) return MF_E_SHUTDOWN;
    if (shared_->state != MF_STREAM_STATE_RUNNING) return MF_E_MEDIA_SOURCE_WRONGSTATE;
  }
  const auto* mf = load_mf_functions();
  if (mf == nullptr) return E_NOINTERFACE;
  IMFMediaTypeHandler* handler = nullptr;
  HRESULT hr = shared_->descriptor->GetMediaTypeHandler(&handler);
  if (FAILED(hr)) return hr;
  IMFMediaType* type = nullptr;
  hr = handler->GetCurrentMediaType(&type);
  handler->Release();
  if (FAILED(hr)) return hr;
  const auto format = format_from_mf_media_type(type);
  drop_ref(type);
  if (!format) return MF_E_MEDIA_SOURCE_WRONGSTATE;
  const auto length = static_cast<DWORD>(frame_bytes(*format));

  IMFMediaBuffer* buffer = nullptr;
  if (hr = mf->create_memory_buffer(length, &buffer); FAILED(hr)) return hr;
  if (buffer == nullptr) return E_POINTER;
  {
    std::lock_guard g(shared_->lock);
    // A feed made after Shutdown would hold the memory until the last reference goes.
    if (shared_->shut_down) {
      buffer->Release();
      return MF_E_SHUTDOWN;
    }
    if (!shared_->feed) shared_->feed.emplace(media_foundation_feed());
    BYTE* data = nullptr;
    DWORD most = 0;
    if (SUCCEEDED(buffer->Lock(&data, &most, nullptr))) {
      if (data != nullptr && most >= length) {
        (void)shared_->feed->read(camshare::now_ms(), format->width, format->height, PixelKind::Nv12,
                                  std::span<std::uint8_t>(data, length));
      }
      buffer->Unlock();
    }
    buffer->SetCurrentLength(length);
  }

  IMFSample* sample = nullptr;
  hr = mf->create_sample(&sample);
  if (SUCCEEDED(hr) && sample == nullptr) hr = E_POINTER;
  if (SUCCEEDED(hr)) hr = sample->AddBuffer(buffer);
  buffer->Release();
  if (SUCCEEDED(hr)) hr = sample->SetSampleTime(mf->get_system_time());
  if (SUCCEEDED(hr)) hr = sample->SetSampleDuration(static_cast<LONGLONG>(format->frame_duration));
  if (SUCCEEDED(hr) && token != nullptr) hr = sample->SetUnknown(MFSampleExtension_Token, token);
  if (SUCCEEDED(hr)) hr = shared_->queue->QueueEventParamUnk(MEMediaSample, GUID_NULL, S_OK, sample);
  drop_ref(sample);
  return hr;
}

class CameraMediaSource final : public ComObject,
                                public IMFMediaSourceEx,
                                public IMFGetService,
                                public KsControl,
                                public SampleAllocatorControl {
 public:
  CameraMediaSource(IMFMediaEventQueue* queue, IMFAttributes* attributes, IMFPresentationDescriptor* presentation,
                    std::shared_ptr<StreamShared> shared)
      : queue_(queue), attributes_(attributes), presentation_(presentation), shared_(std::move(shared)) {}
  ~CameraMediaSource() override {
    {
      std::lock_guard g(shared_->lock);
      if (!shut_down_) shared_->shut_down = true;
      shared_->source = nullptr;
    }
    drop_ref(stream_);
    drop_ref(queue_);
    drop_ref(attributes_);
    drop_ref(presentation_);
  }

  CORVALITH_COM_UNKNOWN

  void adopt_stream(CameraMediaStream* stream) { stream_ = stream; }

  // IMFMediaEventGenerator: the source's queue.
  STDMETHODIMP GetEvent(DWORD flags, IMFMediaEvent** event) override { return queue_->GetEvent(flags, event); }
  STDMETHODIMP BeginGetEvent(IMFAsyncCallback* callback, IUnknown* state) override {
    return queue_->BeginGetEvent(callback, state);
  }
  STDMETHODIMP EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event) override {
    return queue_->EndGetEvent(result, event);
  }
  STDMETHODIMP QueueEvent(MediaEventType type, REFGUID extended, HRESULT status, const PROPVARIANT* value) override {
    return queue_->QueueEventParamVar(type, extended, status, value);
  }

  // IMFMediaSource
  STDMETHODIMP GetCharacteristics(DWORD* out) override {
    if (out == nullptr) return E_POINTER;
    std::lock_guard g(lock_);
    if (shut_down_) return MF_E_SHUTDOWN;
    *out = MFMEDIASOURCE_IS_LIVE;
    return S_OK;
  }
  STDMETHODIMP CreatePresentationDescriptor(IMFPresentationDescriptor** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    std::lock_guard g(lock_);
    if (shut_down_) return MF_E_SHUTDOWN;
    return presentation_->Clone(out);
  }
  STDMETHODIMP Start(IMFPresentationDescriptor* presentation, const GUID*, const PROPVARIANT*) override;
  STDMETHODIMP Stop() override;
  STDMETHODIMP Pause() override { return MF_E_INVALID_STATE_TRANSITION; }
  STDMETHODIMP Shutdown() override;

  // IMFMediaSourceEx
  STDMETHODIMP GetSourceAttributes(IMFAttributes** out) override {
    if (out == nullptr) return E_POINTER;
    *out = take_ref(attributes_);
    return S_OK;
  }
  STDMETHODIMP GetStreamAttributes(DWORD id, IMFAttributes** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (id != 0) return E_INVALIDARG;
    *out = take_ref(shared_->attributes);
    return S_OK;
  }
  // Samples are in system memory.
  STDMETHODIMP SetD3DManager(IUnknown*) override { return S_OK; }

  // IMFGetService
  STDMETHODIMP GetService(REFGUID, REFIID, LPVOID* out) override {
    if (out != nullptr) *out = nullptr;
    return MF_E_UNSUPPORTED_SERVICE;
  }

  // IKsControl
  STDMETHODIMP KsProperty(void*, ULONG, void*, ULONG, ULONG*) override { return kSetNotFound; }
  STDMETHODIMP KsMethod(void*, ULONG, void*, ULONG, ULONG*) override { return kSetNotFound; }
  STDMETHODIMP KsEvent(void*, ULONG, void*, ULONG, ULONG*) override { return kSetNotFound; }

  // IMFSampleAllocatorControl
  STDMETHODIMP SetDefaultAllocator(DWORD, IUnknown*) override { return S_OK; }
  STDMETHODIMP GetAllocatorUsage(DWORD output, DWORD* input, DWORD* usage) override {
    if (input == nullptr || usage == nullptr) return E_POINTER;
    *input = output;
    *usage = kUsesCustomAllocator;
    return S_OK;
  }

 protected:
  IUnknown* identity() override { return static_cast<IMFMediaSourceEx*>(this); }
  void* table_for(REFIID iid) override {
    if (IsEqualIID(iid, IID_IMFMediaSourceEx) || IsEqualIID(iid, IID_IMFMediaSource) ||
        IsEqualIID(iid, IID_IMFMediaEventGenerator)) {
      return static_cast<IMFMediaSourceEx*>(this);
    }
    if (IsEqualIID(iid, IID_IMFGetService)) return static_cast<IMFGetService*>(this);
    if (IsEqualIID(iid, kIidKsControl)) return static_cast<KsControl*>(this);
    if (IsEqualIID(iid, kIidSampleAllocatorControl)) return static_cast<SampleAllocatorControl*>(this);
    return nullptr;
  }

 private:
  HRESULT start(IMFPresentationDescriptor* presentation);

  IMFMediaEventQueue* queue_;
  IMFAttributes* attributes_;
  IMFPresentationDescriptor* presentation_;
  std::shared_ptr<StreamShared> shared_;
  std::mutex lock_;
  CameraMediaStream* stream_ = nullptr;
  bool shut_down_ = false;
  bool stream_selected_ = false;
};

HRESULT CameraMediaSource::Start(IMFPresentationDescriptor* presentation, const GUID*, const PROPVARIANT*) {
  return guarded([&] { return start(presentation); });
}

// A live start always begins at the present: the time format and position are not read.
HRESULT CameraMediaSource::start(IMFPresentationDescriptor* presentation) {
  std::lock_guard g(lock_);
  if (shut_down_) return MF_E_SHUTDOWN;
  if (presentation == nullptr) return E_POINTER;
  const auto* mf = load_mf_functions();
  if (mf == nullptr) return E_NOINTERFACE;
  BOOL selected = FALSE;
  IMFStreamDescriptor* descriptor = nullptr;
  if (const HRESULT hr = presentation->GetStreamDescriptorByIndex(0, &selected, &descriptor); FAILED(hr)) return hr;
  drop_ref(descriptor);
  {
    std::lock_guard s(shared_->lock);
    shared_->state = selected ? MF_STREAM_STATE_RUNNING : MF_STREAM_STATE_STOPPED;
    if (selected && !shared_->feed) shared_->feed.emplace(media_foundation_feed());
  }
  const bool was_selected = stream_selected_;
  stream_selected_ = selected != FALSE;
  const MFTIME t = mf->get_system_time();
  HRESULT hr = S_OK;
  if (selected) {
    hr = queue_->QueueEventParamUnk(was_selected ? MEUpdatedStream : MENewStream, GUID_NULL, S_OK,
                                    static_cast<MediaStream2*>(stream_));
  }
  PROPVARIANT at = time_value(t);
  if (SUCCEEDED(hr)) hr = queue_->QueueEventParamVar(MESourceStarted, GUID_NULL, S_OK, &at);
  if (SUCCEEDED(hr) && selected) hr = shared_->queue->QueueEventParamVar(MEStreamStarted, GUID_NULL, S_OK, &at);
  return hr;
}

HRESULT CameraMediaSource::Stop() {
  {
    std::lock_guard g(lock_);
    if (shut_down_) return MF_E_SHUTDOWN;
  }
  {
    std::lock_guard s(shared_->lock);
    shared_->state = MF_STREAM_STATE_STOPPED;
  }
  HRESULT hr = queue_empty_event(shared_->queue, MEStreamStopped);
  if (SUCCEEDED(hr)) hr = queue_empty_event(queue_, MESourceStopped);
  return hr;
}

HRESULT CameraMediaSource::Shutdown() {
  std::lock_guard g(lock_);
  if (shut_down_) return S_OK;
  shut_down_ = true;
  drop_ref(stream_);
  std::optional<camshare::Feed> feed;
  {
    std::lock_guard s(shared_->lock);
    shared_->shut_down = true;
    shared_->source = nullptr;
    feed = std::move(shared_->feed);
    shared_->feed.reset();
  }
  feed.reset();
  (void)shared_->queue->Shutdown();
  (void)queue_->Shutdown();
  return S_OK;
}

// Releases what it holds when dropped.
struct Held {
  std::vector<IUnknown*> items;
  ~Held() {
    for (auto* p : items) p->Release();
  }
};

HRESULT build(IMFAttributes* activation, IMFMediaSourceEx** out) {
  const auto* mf = load_mf_functions();
  if (mf == nullptr) return E_NOINTERFACE;
  std::optional<camshare::FrameInfo> writer;
  {
    auto feed = media_foundation_feed();
    writer = feed.peek(camshare::now_ms());
  }
  Held held;
  std::vector<IMFMediaType*> types;
  for (const auto& f : offered_formats(writer)) {
    if (f.kind != PixelKind::Nv12) continue;
    IMFMediaType* type = nullptr;
    if (const HRESULT hr = mf_media_type_of(f, &type); FAILED(hr)) return hr;
    held.items.push_back(type);
    types.push_back(type);
  }

  IMFStreamDescriptor* descriptor = nullptr;
  HRESULT hr = mf->create_stream_descriptor(0, static_cast<DWORD>(types.size()), types.data(), &descriptor);
  if (FAILED(hr)) return hr;
  if (descriptor == nullptr) return E_POINTER;
  auto shared = std::make_shared<StreamShared>();
  shared->descriptor = descriptor;
  IMFMediaTypeHandler* handler = nullptr;
  if (hr = descriptor->GetMediaTypeHandler(&handler); FAILED(hr)) return hr;
  hr = handler->SetCurrentMediaType(types.front());
  handler->Release();
  if (FAILED(hr)) return hr;

  IMFPresentationDescriptor* presentation = nullptr;
  if (hr = mf->create_presentation_descriptor(1, &descriptor, &presentation); FAILED(hr)) return hr;
  if (presentation == nullptr) return E_POINTER;
  held.items.push_back(presentation);
  if (hr = presentation->SelectStream(0); FAILED(hr)) return hr;

  if (hr = create_mf_attributes(&shared->attributes); FAILED(hr)) return hr;
  IMFAttributes* a = shared->attributes;
  if (SUCCEEDED(hr)) hr = a->SetGUID(kDeviceStreamCategory, to_guid(kPinCategoryCapture));
  if (SUCCEEDED(hr)) hr = a->SetUINT32(kDeviceStreamId, 0);
  if (SUCCEEDED(hr)) hr = a->SetUINT32(kDeviceStreamFrameServerShared, 1);
  if (SUCCEEDED(hr)) hr = a->SetUINT32(kDeviceStreamFrameSourceTypes, kFrameSourceTypesColor);
  if (FAILED(hr)) return hr;
  if (hr = create_mf_event_queue(&shared->queue); FAILED(hr)) return hr;

  IMFAttributes* attributes = nullptr;
  if (hr = create_mf_attributes(&attributes); FAILED(hr)) return hr;
  held.items.push_back(attributes);
  if (hr = activation->CopyAllItems(attributes); FAILED(hr)) return hr;
  IMFMediaEventQueue* queue = nullptr;
  if (hr = create_mf_event_queue(&queue); FAILED(hr)) return hr;
  held.items.push_back(queue);

  auto* source =
      new (std::nothrow) CameraMediaSource(take_ref(queue), take_ref(attributes), take_ref(presentation), shared);
  if (source == nullptr) return E_OUTOFMEMORY;
  auto* stream = new (std::nothrow) CameraMediaStream(shared);
  if (stream == nullptr) {
    source->Release();
    return E_OUTOFMEMORY;
  }
  {
    std::lock_guard g(shared->lock);
    shared->source = static_cast<IMFMediaSourceEx*>(source);
  }
  source->adopt_stream(stream);
  *out = static_cast<IMFMediaSourceEx*>(source);
  return S_OK;
}

}  // namespace

HRESULT build_camera_source(IMFAttributes* activation, IMFMediaSourceEx** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  return guarded([&] { return build(activation, out); });
}

}  // namespace corvalith::wincam
