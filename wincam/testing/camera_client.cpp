// The test client: a camera client program of our own, run under wine.
//
//   camera_test_client checks DLL     the library's exports and COM objects, loaded directly
//   camera_test_client short-buffers  a downstream allocator too small for the first format
//   camera_test_client media-foundation EXPECT DLL
//       the Windows 11 camera loaded directly: the activation object and its
//       attributes, the media source it activates, the descriptors and media types,
//       Start, one sample through the stream's events (its pixels against the
//       placeholder or the test pattern), Stop and Shutdown.
//   camera_test_client without-media-foundation DLL
//       run where mfplat.dll can't be loaded: the Windows 11 camera can't be made,
//       the DirectShow camera still can.
//   camera_test_client frame EXPECT KIND WIDTH HEIGHT
//       finds "Corvalith Camera" among the system's video-capture devices, connects
//       the filter's pin to a sink pin of its own (a complete media type of KIND at
//       WIDTH × HEIGHT, or with a size of 0 × 0 no media type and a sink that takes
//       only KIND), pauses the filter and checks the first samples: their time
//       stamps and their pixels against the placeholder or the test pattern.
//
// Prints one line per check and exits 0 when every check held.
#include <dshow.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "camshare/camera_pictures.hpp"
#include "wincam/camera_formats.hpp"
#include "wincam/camera_ids.hpp"
#include "wincam/testing/client_checks.hpp"
#include "wincam/testing/mf_client.hpp"
#include "wincam/testing/test_pattern.hpp"

using namespace corvalith;
using wincam::CameraFormat;
using wincam::PixelKind;
using namespace corvalith::wincam::client;

namespace {

// For media types the callee allocated, such as those from GetStreamCaps. Not for the result of
// media_type(), whose format block is the caller's own variable. The members go first, since they
// are read through mt.
void free_media_type(AM_MEDIA_TYPE* mt) {
  if (mt == nullptr) return;
  CoTaskMemFree(mt->pbFormat);
  if (mt->pUnk != nullptr) mt->pUnk->Release();
  CoTaskMemFree(mt);
}

// The result's pbFormat points at info, so info has to outlive every use of the media type, and
// changing info changes the type's format block too.
AM_MEDIA_TYPE media_type(const CameraFormat& f, VIDEOINFOHEADER& info) {
  info = VIDEOINFOHEADER{};
  info.AvgTimePerFrame = static_cast<REFERENCE_TIME>(f.frame_duration);
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = static_cast<LONG>(f.width);
  info.bmiHeader.biHeight = static_cast<LONG>(f.height);
  info.bmiHeader.biPlanes = 1;
  // YUY2 stores two bytes per pixel. NV12 and I420 have 8 bits of luma per pixel and two chroma
  // samples for each 2 × 2 block, which averages 12.
  info.bmiHeader.biBitCount = f.kind == PixelKind::Yuy2 ? 16 : 12;
  info.bmiHeader.biCompression = wincam::fourcc_of_kind(f.kind);
  info.bmiHeader.biSizeImage = static_cast<DWORD>(wincam::frame_bytes(f));
  AM_MEDIA_TYPE mt{};
  mt.majortype = MEDIATYPE_Video;
  mt.subtype = subtype_of(f.kind);
  mt.bFixedSizeSamples = TRUE;
  mt.lSampleSize = static_cast<ULONG>(wincam::frame_bytes(f));
  mt.formattype = FORMAT_VideoInfo;
  mt.cbFormat = sizeof info;
  mt.pbFormat = reinterpret_cast<BYTE*>(&info);
  return mt;
}

// ---- the library's exports and objects, without the registry ----

int run_checks(const wchar_t* dll) {
  HMODULE library = LoadLibraryW(dll);
  check(library != nullptr, "the library loads");
  // Without the library there is nothing left to call. Failed checks elsewhere are only counted,
  // and the run goes on as long as the pointers it needs exist.
  if (library == nullptr) return 1;
  using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
  using CanUnload = HRESULT(STDAPICALLTYPE*)();
  using Install = HRESULT(STDAPICALLTYPE*)(BOOL, LPCWSTR);
  auto get_class =
      reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(library, "DllGetClassObject")));
  auto can_unload = reinterpret_cast<CanUnload>(reinterpret_cast<void*>(GetProcAddress(library, "DllCanUnloadNow")));
  auto install = reinterpret_cast<Install>(reinterpret_cast<void*>(GetProcAddress(library, "DllInstall")));
  // The two registration exports are only looked up; this run doesn't call them.
  check(get_class && can_unload && install && GetProcAddress(library, "DllRegisterServer") &&
            GetProcAddress(library, "DllUnregisterServer"),
        "the five exports are there");
  if (!get_class || !can_unload || !install) return 1;

  const GUID filter_id = to_guid(wincam::CLSID_CameraFilter);
  // S_FALSE tells COM to keep the library loaded, and it is expected even before the first object
  // is made.
  check_hr(can_unload(), S_FALSE, "DllCanUnloadNow with no object");

  // Starts out non-null, so that the null check after the call proves the library wrote to it.
  void* out = reinterpret_cast<void*>(1);
  check_hr(get_class(IID_IPin, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE,
           "DllGetClassObject of another class");
  check(out == nullptr, "an unknown class leaves the out pointer null");
  check_hr(get_class(filter_id, IID_IPersist, &out), E_NOINTERFACE, "DllGetClassObject for IPersist");
  check_hr(get_class(filter_id, IID_IClassFactory, nullptr), E_POINTER, "DllGetClassObject without an out pointer");

  IClassFactory* factory = nullptr;
  IUnknown* other = nullptr;
  check_hr(get_class(filter_id, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK,
           "DllGetClassObject for IClassFactory");
  check_hr(get_class(filter_id, IID_IUnknown, reinterpret_cast<void**>(&other)), S_OK,
           "DllGetClassObject for IUnknown");
  if (factory == nullptr || other == nullptr) return 1;
  // COM objects are the same exactly when their IUnknown pointers are, so interface pointers are
  // compared by identity here and not by their own values.
  check(identity(factory) != identity(other), "each call gives a new factory");
  other->Release();

  // Any non-null IUnknown will do as the outer object. This is a borrowed pointer without a
  // reference of its own.
  IUnknown* outer = factory;
  check_hr(factory->CreateInstance(outer, IID_IUnknown, &out), CLASS_E_NOAGGREGATION,
           "CreateInstance with an outer object");
  check_hr(factory->CreateInstance(nullptr, IID_IPin, &out), E_NOINTERFACE, "CreateInstance for IPin");

  IBaseFilter* filter = nullptr;
  check_hr(factory->CreateInstance(nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter)), S_OK,
           "CreateInstance for IBaseFilter");
  // The filter has to go on working without its factory, as everything below uses it after this
  // release.
  factory->Release();
  if (filter == nullptr) return 1;

  IMediaFilter* media = nullptr;
  IPersist* persist = nullptr;
  IAMFilterMiscFlags* flags = nullptr;
  IAgileObject* agile = nullptr;
  filter->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&media));
  filter->QueryInterface(IID_IPersist, reinterpret_cast<void**>(&persist));
  filter->QueryInterface(IID_IAMFilterMiscFlags, reinterpret_cast<void**>(&flags));
  filter->QueryInterface(IID_IAgileObject, reinterpret_cast<void**>(&agile));
  // IBaseFilter derives from IMediaFilter, which derives from IPersist, so one table can serve all
  // three and the pointers can be equal.
  check(static_cast<void*>(media) == static_cast<void*>(filter) &&
            static_cast<void*>(persist) == static_cast<void*>(filter),
        "IMediaFilter and IPersist are the IBaseFilter table");
  check(flags != nullptr && static_cast<void*>(flags) != static_cast<void*>(filter),
        "IAMFilterMiscFlags is a table of its own");
  // The pointers may differ between tables, but each must lead back to one IUnknown; COM requires
  // that of every interface on an object.
  check(flags != nullptr && agile != nullptr && identity(flags) == identity(filter) &&
            identity(agile) == identity(filter) && identity(media) == identity(filter),
        "every interface gives the same IUnknown");
  check(flags != nullptr && flags->GetMiscFlags() == AM_FILTER_MISC_FLAGS_IS_SOURCE, "the filter is a source");
  CLSID id{};
  check(persist != nullptr && SUCCEEDED(persist->GetClassID(&id)) && IsEqualCLSID(id, filter_id),
        "GetClassID answers the filter's class");
  // Gives back the references from the four queries above. One left over would keep the filter
  // alive and spoil the later check that the pin outlives it.
  for (IUnknown* p : {static_cast<IUnknown*>(media), static_cast<IUnknown*>(persist), static_cast<IUnknown*>(flags),
                      static_cast<IUnknown*>(agile)}) {
    if (p != nullptr) p->Release();
  }
  IMarshal* marshal = nullptr;
  check_hr(filter->QueryInterface(IID_IMarshal, reinterpret_cast<void**>(&marshal)), S_OK, "IMarshal");
  if (marshal != nullptr) {
    CLSID unmarshal{};
    // Only the success of the call and the identity are checked; the class id it returns isn't
    // compared with anything.
    check(SUCCEEDED(marshal->GetUnmarshalClass(IID_IBaseFilter, filter, MSHCTX_INPROC, nullptr, MSHLFLAGS_NORMAL,
                                               &unmarshal)) &&
              identity(marshal) == identity(filter),
          "IMarshal is the free-threaded marshaler's, with the filter's identity");
    marshal->Release();
  }

  // Non-null to begin with, so the filter must store the null itself.
  IReferenceClock* clock = reinterpret_cast<IReferenceClock*>(1);
  check(filter->GetSyncSource(&clock) == S_OK && clock == nullptr, "GetSyncSource with no clock gives null and S_OK");

  IPin* pin = nullptr;
  // Pin names are matched with case: the lower-case name is refused and the next call finds
  // "Capture".
  check_hr(filter->FindPin(L"capture", &pin), VFW_E_NOT_FOUND, "FindPin of \"capture\"");
  check_hr(filter->FindPin(L"Capture", &pin), S_OK, "FindPin of \"Capture\"");
  if (pin == nullptr) return 1;
  PIN_INFO info{};
  check(SUCCEEDED(pin->QueryPinInfo(&info)) && info.pFilter == filter && info.dir == PINDIR_OUTPUT &&
            std::wcscmp(info.achName, L"Capture") == 0,
        "QueryPinInfo names the filter, the output direction and \"Capture\"");
  // QueryPinInfo hands out a counted reference to the filter. Keeping it would hold the filter
  // alive past its final release below, and the pin would then not answer null.
  if (info.pFilter != nullptr) info.pFilter->Release();

  IAMStreamConfig* config = nullptr;
  pin->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&config));
  int count = 0;
  int size = 0;
  const bool counted = config != nullptr && SUCCEEDED(config->GetNumberOfCapabilities(&count, &size));
  // 128 is the size of VIDEO_STREAM_CONFIG_CAPS, which tells the caller how large a buffer
  // GetStreamCaps fills.
  check(counted && count == 9 && size == 128, "GetNumberOfCapabilities with no writer gives 9 and 128 (got " +
                                                  std::to_string(count) + ", " + std::to_string(size) + ")");
  if (config != nullptr) {
    // Backs the format block of wanted for both SetFormat calls, so it lives as long as wanted
    // does.
    VIDEOINFOHEADER vih;
    AM_MEDIA_TYPE wanted = media_type(CameraFormat{333'333, 1280, 720, PixelKind::Yuy2}, vih);
    check_hr(config->SetFormat(&wanted), S_OK, "SetFormat of 1280 x 720 YUY2");
    AM_MEDIA_TYPE* first = nullptr;
    VIDEO_STREAM_CONFIG_CAPS caps{};
    // first is tested before it is read, and the returned type belongs to the caller, who frees it
    // below.
    check(config->GetStreamCaps(0, &first, reinterpret_cast<BYTE*>(&caps)) == S_OK && first != nullptr &&
              IsEqualGUID(first->subtype, subtype_of(PixelKind::Yuy2)) && caps.MaxOutputSize.cx == 1280 &&
              caps.MaxOutputSize.cy == 720 && caps.MinFrameInterval == 333'333,
          "the preferred format is GetStreamCaps index 0");
    free_media_type(first);
    AM_MEDIA_TYPE* last = nullptr;
    // The preferred format is put in front of the nine, which makes indexes 0 to 9 valid and 10
    // the first one past the end.
    check_hr(config->GetStreamCaps(10, &last, reinterpret_cast<BYTE*>(&caps)), S_FALSE,
             "GetStreamCaps past the list (9 entries and the preferred one)");
    // Only the subtype changes. The format block still says YUY2 with 16 bits per pixel, so the
    // two halves of the type contradict each other.
    wanted.subtype = subtype_of(PixelKind::Nv12);
    check_hr(config->SetFormat(&wanted), VFW_E_TYPE_NOT_ACCEPTED, "SetFormat of YUY2 under the NV12 subtype");
    check_hr(config->SetFormat(nullptr), S_OK, "SetFormat(null) clears the preferred format");
    config->Release();
  }

  IKsPropertySet* properties = nullptr;
  pin->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&properties));
  if (properties != nullptr) {
    GUID category{};
    DWORD returned = 0;
    // One byte less than a GUID needs.
    check_hr(properties->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, &category, 15, &returned),
             E_INVALIDARG, "the pin category into 15 bytes");
    // Cleared so that the 16 checked next must come from the size query itself.
    returned = 0;
    check(properties->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, nullptr, 0, &returned) == S_OK &&
              returned == 16,
          "the pin category's size with no buffer is 16");
    check(properties->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, &category, 16, &returned) == S_OK &&
              IsEqualGUID(category, PIN_CATEGORY_CAPTURE),
          "the pin's category is PIN_CATEGORY_CAPTURE");
    check_hr(properties->Get(AMPROPSETID_Pin, 1, nullptr, 0, &category, 16, &returned), E_PROP_ID_UNSUPPORTED,
             "another pin property");
    properties->Release();
  }

  // Pausing has to succeed with nothing connected, and at once: GetState gets a timeout of 0 and
  // must still answer S_OK rather than report a transition in progress.
  check_hr(filter->Pause(), S_OK, "Pause while unconnected");
  FILTER_STATE state = State_Stopped;
  check(filter->GetState(0, &state) == S_OK && state == State_Paused, "the unconnected filter is paused");
  check_hr(filter->Stop(), S_OK, "Stop afterwards");
  check_hr(pin->Disconnect(), S_FALSE, "Disconnect when not connected");

  // The pin may outlive its filter.
  filter->Release();
  info = PIN_INFO{};
  check(SUCCEEDED(pin->QueryPinInfo(&info)) && info.pFilter == nullptr,
        "the pin answers a null filter once it is gone");
  pin->Release();

  check_hr(install(TRUE, nullptr), E_INVALIDARG, "DllInstall with no command");
  // The trailing space makes this a different command; the text has to match as a whole.
  check_hr(install(TRUE, L"user "), E_INVALIDARG, "DllInstall of \"user \"");
  check_hr(install(TRUE, L""), E_INVALIDARG, "DllInstall of an empty command");
  // FALSE asks for removal. Nothing to remove counts as success, so removal can be repeated, and
  // the capitals check that case is ignored.
  check_hr(install(FALSE, L"USER"), S_OK, "DllInstall removing what was never there");
  return failures == 0 ? 0 : 1;
}

// ---- a sink pin of our own that keeps the first samples ----

struct Received {
  // The -1 can't match the first expected stamp, 0, so a sample whose GetTime writes nothing fails
  // the check.
  REFERENCE_TIME start = -1, stop = -1;
  bool discontinuity = false;
  std::vector<std::uint8_t> bytes;
};

// The standard allocator, except that its first buffers come out one byte short of
// what was asked: a downstream filter whose buffers are too small for a frame.
class ShortAllocator final : public IMemAllocator {
 public:
  // Takes over the caller's reference without adding one, and the destructor releases it. The
  // caller must not release inner afterwards.
  explicit ShortAllocator(IMemAllocator* inner) : inner_(inner) {}
  ~ShortAllocator() { inner_->Release(); }
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IMemAllocator)) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<IMemAllocator*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++count_; }
  STDMETHODIMP_(ULONG) Release() override { return --count_; }  // lives on main's stack
  STDMETHODIMP SetProperties(ALLOCATOR_PROPERTIES* wanted, ALLOCATOR_PROPERTIES* actual) override {
    // A copy, so the caller's own request keeps its size and the shortfall shows only in what
    // comes back through actual.
    ALLOCATOR_PROPERTIES asked = *wanted;
    // Only the first request is cut. For 1920 × 1080 NV12, 3110400 bytes become 3110399; the next
    // request, for another size, passes unchanged.
    if (!shortened_) asked.cbBuffer -= 1;
    shortened_ = true;
    return inner_->SetProperties(&asked, actual);
  }
  STDMETHODIMP GetProperties(ALLOCATOR_PROPERTIES* p) override { return inner_->GetProperties(p); }
  STDMETHODIMP Commit() override { return inner_->Commit(); }
  STDMETHODIMP Decommit() override { return inner_->Decommit(); }
  STDMETHODIMP GetBuffer(IMediaSample** s, REFERENCE_TIME* a, REFERENCE_TIME* b, DWORD f) override {
    return inner_->GetBuffer(s, a, b, f);
  }
  STDMETHODIMP ReleaseBuffer(IMediaSample* s) override { return inner_->ReleaseBuffer(s); }

 private:
  // The first count stands for the stack object's owner, so balanced AddRef and Release calls
  // don't bring it to zero.
  std::atomic<ULONG> count_{1};
  IMemAllocator* inner_;
  bool shortened_ = false;
};

// Plays the downstream side of a connection. ReceiveConnection decides which format is taken,
// Receive copies samples until kWanted are held and then sets the event, and wait() blocks the
// test on that event. The test reads received without the lock, so it must stop the filter first.
// Being on the stack, the sink must also be disconnected before it goes out of scope, or the
// filter's pin would be left with a dangling pointer.
class SinkPin final : public IPin, public IMemInputPin {
 public:
  SinkPin(std::optional<CameraFormat> exact, PixelKind kind) : exact_(exact), kind_(kind) {
    // Manual reset: once set it stays set, so a wait() that starts after the last sample still
    // returns at once. again() is what clears it.
    done_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  }
  ~SinkPin() { CloseHandle(done_); }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    // Both bases carry an IUnknown. Answering through IPin in every case keeps a single identity
    // for the object.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPin)) {
      *out = static_cast<IPin*>(this);
    } else if (IsEqualIID(iid, IID_IMemInputPin)) {
      *out = static_cast<IMemInputPin*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++count_; }
  STDMETHODIMP_(ULONG) Release() override { return --count_; }  // lives on main's stack

  // The output pin starts the connection, so this side is entered through ReceiveConnection.
  STDMETHODIMP Connect(IPin*, const AM_MEDIA_TYPE*) override { return E_UNEXPECTED; }
  // Refusing with VFW_E_TYPE_NOT_ACCEPTED lets the calling pin offer its next type. The format
  // block's size is checked before the block is read as a VIDEOINFOHEADER.
  STDMETHODIMP ReceiveConnection(IPin* from, const AM_MEDIA_TYPE* mt) override {
    if (mt == nullptr || !IsEqualGUID(mt->subtype, subtype_of(kind_)) || mt->cbFormat < sizeof(VIDEOINFOHEADER)) {
      return VFW_E_TYPE_NOT_ACCEPTED;
    }
    const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(mt->pbFormat);
    CameraFormat got{static_cast<std::uint64_t>(info->AvgTimePerFrame),
                     static_cast<std::uint32_t>(info->bmiHeader.biWidth),
                     static_cast<std::uint32_t>(info->bmiHeader.biHeight), kind_};
    // An exact format must agree in frame duration as well as in size and kind. Without one, any
    // size of the right kind is taken.
    if (exact_ && !(got == *exact_)) return VFW_E_TYPE_NOT_ACCEPTED;
    // Stays set after a disconnect; the tests read it to learn whether a format was accepted, and
    // which was the last.
    format = got;
    from_ = from;
    // Held until Disconnect, so the output pin can't go away while the sink still points at it.
    from_->AddRef();
    return S_OK;
  }
  STDMETHODIMP Disconnect() override {
    // Counts every call, connected or not, so a test must read it before it disconnects the sink
    // itself.
    ++disconnects;
    if (from_ != nullptr) from_->Release();
    from_ = nullptr;
    return S_OK;
  }
  STDMETHODIMP ConnectedTo(IPin** out) override {
    *out = from_;
    if (from_ != nullptr) from_->AddRef();
    return from_ != nullptr ? S_OK : VFW_E_NOT_CONNECTED;
  }
  STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
  // Zeroing the structure leaves pFilter null: the sink belongs to no filter, and the caller gets
  // no reference to release.
  STDMETHODIMP QueryPinInfo(PIN_INFO* info) override {
    *info = PIN_INFO{};
    info->dir = PINDIR_INPUT;
    return S_OK;
  }
  STDMETHODIMP QueryDirection(PIN_DIRECTION* d) override {
    *d = PINDIR_INPUT;
    return S_OK;
  }
  STDMETHODIMP QueryId(LPWSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE*) override { return S_FALSE; }
  STDMETHODIMP EnumMediaTypes(IEnumMediaTypes**) override { return E_NOTIMPL; }
  STDMETHODIMP QueryInternalConnections(IPin**, ULONG*) override { return E_NOTIMPL; }
  STDMETHODIMP EndOfStream() override { return S_OK; }
  STDMETHODIMP BeginFlush() override { return S_OK; }
  STDMETHODIMP EndFlush() override { return S_OK; }
  STDMETHODIMP NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override { return S_OK; }

  // No allocator of its own: the filter makes the standard one.
  STDMETHODIMP GetAllocator(IMemAllocator** out) override {
    *out = allocator;
    if (allocator == nullptr) return VFW_E_NO_ALLOCATOR;
    allocator->AddRef();
    return S_OK;
  }
  STDMETHODIMP NotifyAllocator(IMemAllocator*, BOOL) override { return S_OK; }
  STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) override { return E_NOTIMPL; }
  STDMETHODIMP Receive(IMediaSample* sample) override {
    // Samples can arrive on another thread than the one that calls again(), and both change the
    // list.
    std::lock_guard g(lock_);
    // Further samples are dropped but still answered with S_OK, so the filter sees a sink that
    // keeps accepting.
    if (received.size() >= kWanted) return S_OK;
    Received r;
    sample->GetTime(&r.start, &r.stop);
    r.discontinuity = sample->IsDiscontinuity() == S_OK;
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    // The bytes are copied because the buffer goes back to its allocator for reuse once the sample
    // is released.
    r.bytes.assign(data, data + sample->GetActualDataLength());
    received.push_back(std::move(r));
    // True for one sample per round: the third one added.
    if (received.size() == kWanted) SetEvent(done_);
    return S_OK;
  }
  STDMETHODIMP ReceiveMultiple(IMediaSample** samples, long n, long* done) override {
    // The caller's counter drives the loop, so it ends as the number of samples handled and is
    // zero for an empty batch.
    for (*done = 0; *done < n; ++*done) Receive(samples[*done]);
    return S_OK;
  }
  STDMETHODIMP ReceiveCanBlock() override { return S_FALSE; }

  // Gives up after 20 seconds, so a filter that delivers nothing fails a check instead of hanging
  // the run.
  bool wait() { return WaitForSingleObject(done_, 20'000) == WAIT_OBJECT_0; }
  // Prepares for a second round. Without the ResetEvent, the next wait() would return at once on
  // the first round's signal, with the list empty.
  void again() {
    std::lock_guard g(lock_);
    received.clear();
    ResetEvent(done_);
  }

  static constexpr std::size_t kWanted = 3;
  IMemAllocator* allocator = nullptr;  // offered to the filter when set
  int disconnects = 0;
  std::optional<CameraFormat> format;
  std::vector<Received> received;  // read after the filter has stopped
  std::mutex lock_;

 private:
  std::atomic<ULONG> count_{1};
  std::optional<CameraFormat> exact_;
  PixelKind kind_;
  IPin* from_ = nullptr;
  HANDLE done_;
};

// The camera's filter as the system lists it among the video-capture devices.
IBaseFilter* find_camera() {
  ICreateDevEnum* devices = nullptr;
  if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                              reinterpret_cast<void**>(&devices)))) {
    check(false, "the system device enumerator is there");
    return nullptr;
  }
  IEnumMoniker* monikers = nullptr;
  IBaseFilter* found = nullptr;
  std::vector<std::wstring> names;
  // For an empty category the enumerator answers S_FALSE, which is a success code, and leaves the
  // pointer null; hence the comparison with S_OK.
  if (devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, &monikers, 0) == S_OK && monikers != nullptr) {
    IMoniker* m = nullptr;
    // Stops at the first device that binds. If binding one of that name fails, found stays null
    // and the search goes on.
    while (found == nullptr && monikers->Next(1, &m, nullptr) == S_OK) {
      IPropertyBag* bag = nullptr;
      if (SUCCEEDED(m->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag)))) {
        VARIANT name;
        // Initialised so that VariantClear below is valid even when Read fails; after a successful
        // read it frees the string.
        VariantInit(&name);
        if (SUCCEEDED(bag->Read(L"FriendlyName", &name, nullptr)) && name.vt == VT_BSTR) {
          names.emplace_back(name.bstrVal);
          if (std::wcscmp(name.bstrVal, L"Corvalith Camera") == 0) {
            m->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&found));
          }
        }
        VariantClear(&name);
        bag->Release();
      }
      m->Release();
    }
    monikers->Release();
  }
  devices->Release();
  // The number in the message covers only the names read before the search stopped. The caller
  // owns the reference that is returned.
  check(found != nullptr, "\"Corvalith Camera\" is a video-capture device (" + std::to_string(names.size()) +
                              " listed) and binds to a filter");
  return found;
}

// A FOURCC number holds its characters in memory order on this little-endian machine, and the
// fifth byte ends the string. Names must match exactly, so "nv12" finds nothing.
std::optional<PixelKind> kind_named(const char* name) {
  for (const auto kind : {PixelKind::Nv12, PixelKind::Yuy2, PixelKind::I420}) {
    char code[5] = {};
    const auto f = wincam::fourcc_of_kind(kind);
    std::memcpy(code, &f, 4);
    if (std::strcmp(code, name) == 0) return kind;
  }
  return std::nullopt;
}

// Both reference pictures are made in NV12, so they are converted to the sink's kind before the
// comparison. The converters write into out, which therefore gets its full size first; for NV12 it
// is simply replaced.
std::vector<std::uint8_t> in_kind(const std::vector<std::uint8_t>& nv12, const CameraFormat& f) {
  std::vector<std::uint8_t> out(wincam::frame_bytes(f));
  switch (f.kind) {
    case PixelKind::Nv12:
      out = nv12;
      break;
    case PixelKind::Yuy2:
      camshare::nv12_to_yuy2(nv12, f.width, f.height, out);
      break;
    case PixelKind::I420:
      camshare::nv12_to_i420(nv12, f.width, f.height, out);
      break;
  }
  return out;
}

// Runs one connection through its whole life: connect, pause, collect samples, stop, compare
// stamps and pixels. For the placeholder it then repeats the collection with a clock before it
// disconnects. A width of 0 means that no media type is proposed.
int run_frame(const std::string& expect, PixelKind kind, std::uint32_t width, std::uint32_t height) {
  IBaseFilter* filter = find_camera();
  if (filter == nullptr) return 1;
  IPin* pin = nullptr;
  filter->FindPin(L"Capture", &pin);
  if (pin == nullptr) return 1;

  std::optional<CameraFormat> exact;
  if (width != 0) exact = CameraFormat{333'333, width, height, kind};
  SinkPin sink(exact, kind);
  VIDEOINFOHEADER vih;
  // Filled in only when there is an exact format; otherwise Connect gets null and this isn't read.
  AM_MEDIA_TYPE mt;
  if (exact) mt = media_type(*exact, vih);
  check_hr(pin->Connect(static_cast<IPin*>(&sink), exact ? &mt : nullptr), S_OK, "Connect");
  // Set by the sink when it accepts a type, so an empty value means there was no connection to
  // test.
  if (!sink.format) return 1;
  const CameraFormat f = *sink.format;
  std::printf("     connected at %ux%u, duration %llu\n", f.width, f.height,
              static_cast<unsigned long long>(f.frame_duration));
  if (!exact) {
    // The writer's own size comes first in the list.
    check(f.width == wincam::testing::kPatternWidth && f.height == wincam::testing::kPatternHeight &&
              f.frame_duration == 333'333,
          "with no media type the first entry of the sink's kind is the writer's size");
  }

  check_hr(filter->Pause(), S_OK, "Pause");
  const bool got = sink.wait();
  // Tried on purpose between Pause and Stop: a pin must refuse to disconnect while its filter is
  // active, and the connection has to survive the attempt.
  check_hr(pin->Disconnect(), VFW_E_NOT_STOPPED, "Disconnect while paused");
  // Must come before received is read below without the lock.
  check_hr(filter->Stop(), S_OK, "Stop");
  check(got, "the sink received " + std::to_string(SinkPin::kWanted) + " samples");
  if (!got) return 1;

  const auto d = static_cast<REFERENCE_TIME>(f.frame_duration);
  for (std::size_t i = 0; i < sink.received.size(); ++i) {
    const auto& r = sink.received[i];
    // With a duration of 333333, in units of 100 ns, the stamps must start at exactly 0, 333333
    // and 666666. Only the first sample is marked as a discontinuity.
    check(r.start == static_cast<REFERENCE_TIME>(i) * d && r.stop == r.start + d && r.discontinuity == (i == 0),
          "sample " + std::to_string(i) + " while paused is stamped " + std::to_string(i) + "·d, discontinuity " +
              (i == 0 ? "set" : "clear"));
  }

  std::vector<std::uint8_t> nv12;
  if (expect == "placeholder") {
    nv12 = camshare::placeholder_picture(f.width, f.height);
  } else {
    nv12 = wincam::testing::test_pattern(wincam::testing::kPatternWidth, wincam::testing::kPatternHeight);
    if (f.width != wincam::testing::kPatternWidth || f.height != wincam::testing::kPatternHeight) {
      // NV12 takes one and a half bytes per pixel, 460800 for 640 × 480. Widening the width first
      // keeps the product out of 32-bit arithmetic.
      std::vector<std::uint8_t> fitted(std::size_t{f.width} * f.height * 3 / 2);
      camshare::scale_nv12(nv12, wincam::testing::kPatternWidth, wincam::testing::kPatternHeight, fitted, f.width,
                           f.height);
      nv12 = std::move(fitted);
    }
  }
  const auto want = in_kind(nv12, f);
  // Only the last sample kept is compared with the picture; the earlier ones are checked for their
  // stamps alone.
  const auto& last = sink.received.back().bytes;
  std::size_t first_difference = 0;
  while (first_difference < want.size() && first_difference < last.size() &&
         want[first_difference] == last[first_difference]) {
    ++first_difference;
  }
  // A full match leaves first_difference at want.size(). The size is compared as well, because a
  // longer sample with the right beginning would reach that value too.
  check(last.size() == want.size() && first_difference == want.size(),
        "the picture is the " + expect + " (" + std::to_string(last.size()) + " bytes, first difference at " +
            std::to_string(first_difference) + ")");

  if (expect == "placeholder") {
    // Running with a clock: stamps are the clock's time since tStart, here 10 s ago.
    IReferenceClock* clock = nullptr;
    REFERENCE_TIME now = 0;
    if (FAILED(CoCreateInstance(CLSID_SystemClock, nullptr, CLSCTX_INPROC_SERVER, IID_IReferenceClock,
                                reinterpret_cast<void**>(&clock))) ||
        FAILED(clock->GetTime(&now))) {
      check(false, "the system clock is there");
      return 1;
    }
    constexpr REFERENCE_TIME kEarlier = 100'000'000;
    // Has to come before Run, since the event is still set from the paused round.
    sink.again();
    check_hr(filter->SetSyncSource(clock), S_OK, "SetSyncSource");
    // Starting the stream 10 s in the past makes its time at least 100000000 from the first sample
    // on, so stamps that merely count frames from 0 can't pass.
    check_hr(filter->Run(now - kEarlier), S_OK, "Run from stopped");
    const bool ran = sink.wait();
    check_hr(filter->Stop(), S_OK, "Stop after Run");
    // Takes the clock away from the filter before this function drops its own reference.
    filter->SetSyncSource(nullptr);
    clock->Release();
    check(ran, "the sink received samples while running");
    REFERENCE_TIME previous = 0;
    for (std::size_t i = 0; ran && i < sink.received.size(); ++i) {
      const auto& r = sink.received[i];
      // Clock stamps can't be predicted exactly, so they need only be late enough and not run
      // backwards; the length of each sample is still exactly d.
      check(
          r.start >= kEarlier && r.start >= previous && r.stop == r.start + d && r.discontinuity == (i == 0),
          "sample " + std::to_string(i) + " while running is stamped with the clock (" + std::to_string(r.start) + ")");
      previous = r.start;
    }
  }

  // Accepted now that the filter is stopped, and needed before the sink on this stack goes away.
  check_hr(pin->Disconnect(), S_OK, "Disconnect once stopped");
  pin->Release();
  filter->Release();
  return failures == 0 ? 0 : 1;
}

// With no writer, the first NV12 candidate (1920 × 1080) meets buffers too small for
// it, and the pin goes on to the next NV12 one.
int run_short_buffers() {
  IBaseFilter* filter = find_camera();
  if (filter == nullptr) return 1;
  IPin* pin = nullptr;
  filter->FindPin(L"Capture", &pin);
  IMemAllocator* standard = nullptr;
  // A missing pin ends the test before an allocator is made.
  if (pin == nullptr || FAILED(CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                                                reinterpret_cast<void**>(&standard)))) {
    check(false, "the pin and the standard allocator are there");
    return 1;
  }
  // Takes over the reference in standard, which is why that isn't released below. Declared before
  // the sink, it also outlives it.
  ShortAllocator allocator(standard);
  SinkPin sink(std::nullopt, PixelKind::Nv12);
  sink.allocator = &allocator;
  check_hr(pin->Connect(static_cast<IPin*>(&sink), nullptr), S_OK, "Connect");
  // The sink first accepts 1920 × 1080, the allocator then comes up a byte short, and the pin
  // undoes that connection once before it settles on the next size. Exactly one disconnect shows
  // that one candidate was tried and dropped.
  check(sink.format == CameraFormat{333'333, 1280, 720, PixelKind::Nv12} && sink.disconnects == 1,
        "buffers a byte short of 1920 x 1080 make the pin disconnect and connect at 1280 x 720 (disconnects: " +
            std::to_string(sink.disconnects) + ")");
  pin->Disconnect();
  // Drops the sink's reference to the pin if it still holds one; after an earlier disconnect from_
  // is null and this does nothing more than count.
  sink.Disconnect();
  pin->Release();
  filter->Release();
  return failures == 0 ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Exit code 2 means that no test ran: COM didn't start, or the arguments weren't understood. The
  // tests themselves give 0 or 1.
  if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 2;
  int rc = 2;
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"checks" && argc == 3) {
    rc = run_checks(argv[2]);
  } else if (mode == L"media-foundation" && argc == 4) {
    // Any word other than "placeholder" selects the test pattern, here and in frame mode.
    rc = run_media_foundation(argv[2] == std::wstring(L"placeholder") ? "placeholder" : "pattern", argv[3]);
  } else if (mode == L"without-media-foundation" && argc == 3) {
    rc = run_without_media_foundation(argv[2]);
  } else if (mode == L"short-buffers") {
    rc = run_short_buffers();
  } else if (mode == L"frame" && argc == 6) {
    char kind_name[8] = {};
    // Copies at most four characters into eight zeroed bytes, so the name is always terminated. A
    // longer argument is cut: "NV12x" counts as NV12.
    for (int i = 0; i < 4 && argv[3][i] != 0; ++i) kind_name[i] = static_cast<char>(argv[3][i]);
    const auto kind = kind_named(kind_name);
    const std::string expect = argv[2] == std::wstring(L"placeholder") ? "placeholder" : "test pattern";
    if (kind) {
      // _wtoi gives 0 for text that isn't a number, and a width of 0 selects the run without a
      // media type.
      rc = run_frame(expect, *kind, static_cast<std::uint32_t>(_wtoi(argv[4])),
                     static_cast<std::uint32_t>(_wtoi(argv[5])));
    }
  } else {
    std::fprintf(
        stderr,
        "usage: camera_test_client checks DLL | short-buffers | frame placeholder|pattern NV12|YUY2|I420 W H | "
        "media-foundation placeholder|pattern DLL | without-media-foundation DLL\n");
  }
  std::fflush(stdout);
  CoUninitialize();
  return rc;
}
