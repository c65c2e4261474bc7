/*
 * Loads a camera library by path, takes class factories straight from its DllGetClassObject and
 * compares what the objects answer with fixed expectations. One run follows the Windows 11 camera
 * from activation through its descriptors, start, one sample, stop and shutdown; the other covers
 * a system without Media Foundation. Results go through the shared check functions, whose failure
 * count decides the exit code. A failed check lets the run go on, except where a missing pointer
 * would leave the later steps nothing to work on. The steps build on each other's state, so their
 * order matters.
 */
#include "wincam/testing/mf_client.hpp"

#include <dshow.h>
#include <mfapi.h>
#include <mferror.h>
#include <mfidl.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "camshare/camera_pictures.hpp"
#include "wincam/camera_formats.hpp"
#include "wincam/camera_ids.hpp"
#include "wincam/testing/client_checks.hpp"
#include "wincam/testing/test_pattern.hpp"
#include "wincam/windows/mf_ids.hpp"

namespace corvalith::wincam::client {

namespace {

// The client, like the library, loads Media Foundation itself, so that it also runs
// where mfplat.dll is missing.
struct ClientMf {
  // Each pointer stays null when mfplat.dll or its export is missing, so test them before a call.
  HRESULT(STDAPICALLTYPE* startup)(ULONG, DWORD) = nullptr;
  HRESULT(STDAPICALLTYPE* shutdown)() = nullptr;
  HRESULT(STDAPICALLTYPE* create_attributes)(IMFAttributes**, UINT32) = nullptr;
};
ClientMf client_mf() {
  ClientMf mf;
  if (HMODULE mfplat = LoadLibraryW(L"mfplat.dll")) {
    mf.startup = reinterpret_cast<decltype(mf.startup)>(reinterpret_cast<void*>(GetProcAddress(mfplat, "MFStartup")));
    mf.shutdown =
        reinterpret_cast<decltype(mf.shutdown)>(reinterpret_cast<void*>(GetProcAddress(mfplat, "MFShutdown")));
    mf.create_attributes = reinterpret_cast<decltype(mf.create_attributes)>(
        reinterpret_cast<void*>(GetProcAddress(mfplat, "MFCreateAttributes")));
  }
  return mf;
}

using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
// Returns null both when the library can't be loaded and when it lacks the export; the one check
// covers both. The library stays loaded, since the code of the objects made from it lives there.
GetClassObject class_objects_of(const wchar_t* dll) {
  HMODULE library = LoadLibraryW(dll);
  auto get_class =
      library == nullptr
          ? nullptr
          : reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(library, "DllGetClassObject")));
  check(get_class != nullptr, "the library loads");
  return get_class;
}

// The next event of a generator without waiting, or null.
IMFMediaEvent* next_event(IMFMediaEventGenerator* generator) {
  // With the no-wait flag an empty queue is a failure code rather than a block, so null means
  // either nothing queued or a generator that refuses. The caller releases the event.
  IMFMediaEvent* event = nullptr;
  if (FAILED(generator->GetEvent(MF_EVENT_FLAG_NO_WAIT, &event))) return nullptr;
  return event;
}
// Takes null, so that a missing event reads as MEUnknown and fails the caller's comparison instead
// of crashing.
MediaEventType type_of(IMFMediaEvent* event) {
  MediaEventType type = MEUnknown;
  if (event != nullptr) event->GetType(&type);
  return type;
}
// The types of the events queued so far, in order; the first one's object kept.
std::vector<MediaEventType> drain_events(IMFMediaEventGenerator* generator, IUnknown** first_object = nullptr) {
  std::vector<MediaEventType> types;
  // Runs until the queue is empty. Only events queued before this call or during it are seen, so a
  // check on the result also demands that the camera queues its events before its method returns.
  while (IMFMediaEvent* event = next_event(generator)) {
    types.push_back(type_of(event));
    // Later events leave the pointer alone once it is set. The caller starts it at null and owns
    // the reference it gets.
    if (first_object != nullptr && *first_object == nullptr) {
      PROPVARIANT value;
      PropVariantInit(&value);
      if (SUCCEEDED(event->GetValue(&value)) && value.vt == VT_UNKNOWN && value.punkVal != nullptr) {
        *first_object = value.punkVal;
        // PropVariantClear below releases the variant's own reference, so the kept pointer needs
        // one of its own first.
        value.punkVal->AddRef();
      }
      PropVariantClear(&value);
    }
    event->Release();
  }
  return types;
}
// For the check lines: types 1 and 2 give "[1, 2]", and an empty list gives "[]".
std::string event_list(const std::vector<MediaEventType>& types) {
  std::string text;
  for (const auto t : types) text += (text.empty() ? "" : ", ") + std::to_string(t);
  return "[" + text + "]";
}

// One media type as plain numbers. What can't be read from it stays 0 or false and so fails the
// comparison with the expected list.
struct OfferedType {
  std::uint32_t width = 0, height = 0, rate_num = 0, rate_den = 0;
  bool nv12 = false;
};
std::vector<OfferedType> offered_types(IMFMediaTypeHandler* handler) {
  std::vector<OfferedType> list;
  DWORD count = 0;
  if (FAILED(handler->GetMediaTypeCount(&count))) return list;
  for (DWORD i = 0; i < count; ++i) {
    IMFMediaType* type = nullptr;
    // A type that can't be fetched is left out, which makes the list shorter than expected and
    // fails the caller's count.
    if (FAILED(handler->GetMediaTypeByIndex(i, &type))) continue;
    OfferedType t;
    UINT64 size = 0, rate = 0;
    GUID subtype{};
    type->GetUINT64(MF_MT_FRAME_SIZE, &size);
    type->GetUINT64(MF_MT_FRAME_RATE, &rate);
    type->GetGUID(MF_MT_SUBTYPE, &subtype);
    // Media Foundation packs a size into 64 bits, width in the high half and height in the low:
    // 1920 × 1080 is 0x0000078000000438. The rate is packed the same way, numerator high.
    t.width = static_cast<std::uint32_t>(size >> 32);
    t.height = static_cast<std::uint32_t>(size);
    t.rate_num = static_cast<std::uint32_t>(rate >> 32);
    t.rate_den = static_cast<std::uint32_t>(rate);
    t.nv12 = IsEqualGUID(subtype, MFVideoFormat_NV12);
    list.push_back(t);
    type->Release();
  }
  return list;
}

// Walks to the first byte that differs or to the end of the shorter side. Equal lengths are needed
// too: with 4 bytes wanted and 3 equal ones got, first_difference is 3 and the result false. On a
// match it is the full size.
bool same_pixels(const std::vector<std::uint8_t>& want, const BYTE* got, DWORD length, std::size_t& first_difference) {
  first_difference = 0;
  while (first_difference < want.size() && first_difference < length && want[first_difference] == got[first_difference])
    ++first_difference;
  return length == want.size() && first_difference == want.size();
}

}  // namespace

// Checks that the library loads without Media Foundation, that its DirectShow camera still works
// there, and that the Windows 11 one is refused at CreateInstance, not earlier: both classes must
// still hand out a factory.
int run_without_media_foundation(const wchar_t* dll) {
  // Confirms the surroundings first; where mfplat.dll does load, the results below say nothing
  // about its absence.
  check(LoadLibraryW(L"mfplat.dll") == nullptr, "mfplat.dll can't be loaded here");
  const auto get_class = class_objects_of(dll);
  if (get_class == nullptr) return 1;
  for (const bool windows11 : {true, false}) {
    IClassFactory* factory = nullptr;
    get_class(to_guid(windows11 ? wincam::CLSID_CameraActivate : wincam::CLSID_CameraFilter), IID_IClassFactory,
              reinterpret_cast<void**>(&factory));
    check(factory != nullptr, std::string("the ") + (windows11 ? "Windows 11" : "DirectShow") + " class's factory");
    if (factory == nullptr) return 1;
    IUnknown* made = nullptr;
    // On the expected refusal made stays null, so the release below is skipped.
    check_hr(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&made)),
             windows11 ? E_NOINTERFACE : S_OK,
             std::string("CreateInstance of the ") + (windows11 ? "Windows 11" : "DirectShow") + " camera");
    if (made != nullptr) made->Release();
    factory->Release();
  }
  return failures == 0 ? 0 : 1;
}

// Needs the camera's section in the state that expect names: "pattern" wants the test writer
// running, while another value is checked as the placeholder. Returns 0 only if no check failed.
int run_media_foundation(const std::string& expect, const wchar_t* dll) {
  const ClientMf mf = client_mf();
  check(mf.startup != nullptr && mf.shutdown != nullptr && mf.create_attributes != nullptr, "mfplat.dll is there");
  if (mf.startup == nullptr || mf.shutdown == nullptr || mf.create_attributes == nullptr) return 1;
  // Comes before the library is asked for objects, as Media Foundation has to be started before
  // its other calls; the matching shutdown is the last call below.
  check_hr(mf.startup(MF_VERSION, MFSTARTUP_FULL), S_OK, "MFStartup");
  const auto get_class = class_objects_of(dll);
  if (get_class == nullptr) return 1;

  IClassFactory* factory = nullptr;
  check_hr(get_class(to_guid(wincam::CLSID_CameraActivate), IID_IClassFactory, reinterpret_cast<void**>(&factory)),
           S_OK, "DllGetClassObject of the Windows 11 camera");
  if (factory == nullptr) return 1;
  void* out = nullptr;
  // IBaseFilter belongs to DirectShow, so the Windows 11 class has to refuse it.
  check_hr(factory->CreateInstance(nullptr, IID_IBaseFilter, &out), E_NOINTERFACE,
           "CreateInstance of the Windows 11 camera for IBaseFilter");
  IMFActivate* activate = nullptr;
  check_hr(factory->CreateInstance(nullptr, IID_IMFActivate, reinterpret_cast<void**>(&activate)), S_OK,
           "CreateInstance for IMFActivate");
  factory->Release();
  if (activate == nullptr) return 1;

  // The attributes are the store's.
  constexpr GUID kKey{0x5e1f0c2a, 0x1d2b, 0x4c3d, {0x9e, 0x8f, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab}};
  // Starts at 99 so that a GetCount that returns S_OK without writing can't pass for an empty
  // store.
  UINT32 count = 99, value = 0;
  check(activate->GetCount(&count) == S_OK && count == 0, "a new activation object holds no attribute");
  check_hr(activate->SetUINT32(kKey, 7), S_OK, "SetUINT32");
  check(activate->GetUINT32(kKey, &value) == S_OK && value == 7, "GetUINT32 gives the value set");
  IMFAttributes* copy = nullptr;
  // The copy goes into a store made by Media Foundation itself, so the library's CopyAllItems has
  // to work with a foreign IMFAttributes.
  mf.create_attributes(&copy, 1);
  check(copy != nullptr && activate->CopyAllItems(copy) == S_OK && copy->GetUINT32(kKey, &value) == S_OK && value == 7,
        "CopyAllItems copies what was set");
  if (copy != nullptr) copy->Release();
  IMFAttributes* attributes = nullptr;
  // IMFActivate derives from IMFAttributes, so one function table can serve both. The raw pointers
  // are compared, not the identities, because identities would agree even with separate tables.
  check(activate->QueryInterface(IID_IMFAttributes, reinterpret_cast<void**>(&attributes)) == S_OK &&
            static_cast<void*>(attributes) == static_cast<void*>(activate),
        "IMFAttributes is the IMFActivate table");
  if (attributes != nullptr) attributes->Release();

  IMFMediaSource* source = nullptr;
  check_hr(activate->ActivateObject(IID_IMFMediaSource, reinterpret_cast<void**>(&source)), S_OK, "ActivateObject");
  if (source == nullptr) return 1;
  IMFMediaSource* again = nullptr;
  activate->ActivateObject(IID_IMFMediaSource, reinterpret_cast<void**>(&again));
  // COM promises one IUnknown pointer per object, while other interface pointers of it may differ.
  // Hence the comparison by identity, which keeps no reference.
  check(again != nullptr && identity(again) == identity(source), "ActivateObject twice gives the same source");
  if (again != nullptr) again->Release();

  DWORD characteristics = 0;
  // Tested for equality, not for a bit: a further flag, such as one for pausing or seeking, would
  // fail. The refused Pause below fits this.
  check(source->GetCharacteristics(&characteristics) == S_OK && characteristics == MFMEDIASOURCE_IS_LIVE,
        "the source is live");
  check_hr(source->Pause(), MF_E_INVALID_STATE_TRANSITION, "Pause");
  IMFMediaSourceEx* ex = nullptr;
  source->QueryInterface(IID_IMFMediaSourceEx, reinterpret_cast<void**>(&ex));
  check(ex != nullptr && static_cast<void*>(ex) == static_cast<void*>(source),
        "IMFMediaSourceEx is the IMFMediaSource table");
  if (ex != nullptr) {
    IMFAttributes* copied = nullptr;
    // The key was set to 7 on the activation object before ActivateObject, so finding it here
    // shows that the attributes were carried over to the source.
    check(ex->GetSourceAttributes(&copied) == S_OK && copied != nullptr && copied->GetUINT32(kKey, &value) == S_OK &&
              value == 7,
          "the source's attributes copy the activation object's");
    if (copied != nullptr) copied->Release();
    IMFAttributes* stream_attributes = nullptr;
    GUID category{};
    // The starting values differ from the expected ones, id 9 against 0 and the other two 0
    // against 1, so a value left unwritten is noticed.
    UINT32 id = 9, shared = 0, kinds = 0;
    check(ex->GetStreamAttributes(0, &stream_attributes) == S_OK && stream_attributes != nullptr &&
              stream_attributes->GetGUID(wincam::kDeviceStreamCategory, &category) == S_OK &&
              IsEqualGUID(category, PIN_CATEGORY_CAPTURE) &&
              stream_attributes->GetUINT32(wincam::kDeviceStreamId, &id) == S_OK && id == 0 &&
              stream_attributes->GetUINT32(wincam::kDeviceStreamFrameServerShared, &shared) == S_OK && shared == 1 &&
              stream_attributes->GetUINT32(wincam::kDeviceStreamFrameSourceTypes, &kinds) == S_OK && kinds == 1,
          "stream 0's attributes: capture category, id 0, shared, colour");
    if (stream_attributes != nullptr) stream_attributes->Release();
    check_hr(ex->GetStreamAttributes(1, &stream_attributes), E_INVALIDARG, "GetStreamAttributes of stream 1");
    ex->Release();
  }
  IMFGetService* service = nullptr;
  source->QueryInterface(IID_IMFGetService, reinterpret_cast<void**>(&service));
  if (service != nullptr) {
    check_hr(service->GetService(GUID_NULL, IID_IUnknown, &out), MF_E_UNSUPPORTED_SERVICE, "GetService");
    service->Release();
  }
  wincam::SampleAllocatorControl* allocation = nullptr;
  source->QueryInterface(wincam::kIidSampleAllocatorControl, reinterpret_cast<void**>(&allocation));
  DWORD input = 0, usage = 0;
  // The source's one stream has id 0, so passing 3 shows that the input id is handed back as it
  // came.
  check(allocation != nullptr && allocation->GetAllocatorUsage(3, &input, &usage) == S_OK && input == 3 && usage == 1,
        "GetAllocatorUsage: the same stream, a custom allocator");
  if (allocation != nullptr) allocation->Release();

  // The descriptors and the media types.
  IMFPresentationDescriptor* presentation = nullptr;
  check_hr(source->CreatePresentationDescriptor(&presentation), S_OK, "CreatePresentationDescriptor");
  if (presentation == nullptr) return 1;
  DWORD streams = 0;
  BOOL selected = FALSE;
  IMFStreamDescriptor* descriptor = nullptr;
  presentation->GetStreamDescriptorCount(&streams);
  presentation->GetStreamDescriptorByIndex(0, &selected, &descriptor);
  DWORD stream_id = 9;
  // Selection matters later too: this same presentation goes to Start, which starts only selected
  // streams.
  check(streams == 1 && selected && descriptor != nullptr && descriptor->GetStreamIdentifier(&stream_id) == S_OK &&
            stream_id == 0,
        "one stream, id 0, selected");
  if (descriptor == nullptr) return 1;
  IMFMediaTypeHandler* handler = nullptr;
  descriptor->GetMediaTypeHandler(&handler);
  const auto types = handler != nullptr ? offered_types(handler) : std::vector<OfferedType>{};
  const bool pattern = expect == "pattern";
  // With the writer's 640 × 360 at 30/1 its size comes first; its rate is the standard one.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes =
      pattern ? std::vector<std::pair<std::uint32_t, std::uint32_t>>{{640, 360}, {1920, 1080}, {1280, 720}}
              : std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1920, 1080}, {1280, 720}, {640, 360}};
  // Starts with the count and is only ever narrowed. With more types than sizes it is false from
  // here on, and the && in the loop then stops before sizes[i] is read past its end.
  bool as_listed = types.size() == sizes.size();
  std::string listed;
  for (std::size_t i = 0; i < types.size(); ++i) {
    const auto& t = types[i];
    listed += " " + std::to_string(t.width) + "x" + std::to_string(t.height) + "@" + std::to_string(t.rate_num) + "/" +
              std::to_string(t.rate_den);
    // 10,000,000 / 333,333 is about 30 frames per second, written as 100-nanosecond units per
    // second over units per frame. It is expected even though the test writer states 30/1.
    as_listed = as_listed && t.nv12 && t.width == sizes[i].first && t.height == sizes[i].second &&
                t.rate_num == 10'000'000 && t.rate_den == 333'333;
  }
  check(as_listed, "the stream offers NV12 at" + listed);
  IMFMediaType* current = nullptr;
  UINT64 size = 0;
  // Packs the expected first size as the attribute does, width in the high half, so one comparison
  // covers both numbers.
  check(handler != nullptr && handler->GetCurrentMediaType(&current) == S_OK && current != nullptr &&
            current->GetUINT64(MF_MT_FRAME_SIZE, &size) == S_OK &&
            size == (std::uint64_t{sizes[0].first} << 32 | sizes[0].second),
        "the current type is the first");
  if (current != nullptr) current->Release();
  if (handler != nullptr) handler->Release();
  descriptor->Release();

  // Start: the new stream, the source started, the stream started.
  PROPVARIANT start;
  PropVariantInit(&start);
  // GUID_NULL with an empty PROPVARIANT means the default time format and a start from the current
  // position, the fitting choice for a live source.
  check_hr(source->Start(presentation, &GUID_NULL, &start), S_OK, "Start");
  IUnknown* stream_object = nullptr;
  // The stream object comes with MENewStream, so it has to be caught while the events are drained;
  // the rest of the run depends on it.
  const auto started = drain_events(source, &stream_object);
  check(started == std::vector<MediaEventType>{MENewStream, MESourceStarted},
        "Start queues MENewStream, MESourceStarted " + event_list(started));
  IMFMediaStream* stream = nullptr;
  if (stream_object != nullptr) {
    // QueryInterface adds its own reference, so the one kept by drain_events can go straight away.
    stream_object->QueryInterface(IID_IMFMediaStream, reinterpret_cast<void**>(&stream));
    stream_object->Release();
  }
  check(stream != nullptr, "MENewStream carries the stream");
  if (stream == nullptr) return 1;
  // The stream has an event queue apart from the source's, so its started event is looked for here
  // and must not turn up in the list above.
  const auto stream_started = drain_events(stream);
  check(stream_started == std::vector<MediaEventType>{MEStreamStarted},
        "the stream queues MEStreamStarted " + event_list(stream_started));
  IMFMediaSource* owner = nullptr;
  check(stream->GetMediaSource(&owner) == S_OK && owner != nullptr && identity(owner) == identity(source),
        "the stream's source is the source");
  if (owner != nullptr) owner->Release();

  // One sample, with a token that comes back on it.
  IMFAttributes* token = nullptr;
  mf.create_attributes(&token, 1);
  check_hr(stream->RequestSample(token), S_OK, "RequestSample");
  // Read without waiting, so the sample has to be queued by the time RequestSample returns.
  IMFMediaEvent* event = next_event(stream);
  check(type_of(event) == MEMediaSample, "the stream queues MEMediaSample");
  IMFSample* sample = nullptr;
  if (event != nullptr) {
    PROPVARIANT v;
    PropVariantInit(&v);
    if (SUCCEEDED(event->GetValue(&v)) && v.vt == VT_UNKNOWN && v.punkVal != nullptr) {
      // Takes a reference of its own, which keeps the sample alive after the variant is cleared
      // and the event released.
      v.punkVal->QueryInterface(IID_IMFSample, reinterpret_cast<void**>(&sample));
    }
    PropVariantClear(&v);
    event->Release();
  }
  check(sample != nullptr, "the event carries a sample");
  if (sample != nullptr) {
    IUnknown* back = nullptr;
    // The token went in as IMFAttributes and comes back as IUnknown, so the two are compared by
    // identity.
    check(sample->GetUnknown(MFSampleExtension_Token, IID_IUnknown, reinterpret_cast<void**>(&back)) == S_OK &&
              identity(back) == identity(token),
          "the token comes back on the sample");
    if (back != nullptr) back->Release();
    LONGLONG duration = 0;
    // In units of 100 nanoseconds, so about 33.3 ms, one frame at the offered rate.
    check(sample->GetSampleDuration(&duration) == S_OK && duration == 333'333, "the sample lasts 333,333");
    IMFMediaBuffer* buffer = nullptr;
    BYTE* data = nullptr;
    DWORD length = 0;
    // Joins the sample's buffers into one, so that the whole picture can be compared in one pass.
    // The data pointer holds only until Unlock, so the comparison sits between the two.
    if (SUCCEEDED(sample->ConvertToContiguousBuffer(&buffer)) && SUCCEEDED(buffer->Lock(&data, nullptr, &length))) {
      const auto want =
          pattern ? wincam::testing::test_pattern(wincam::testing::kPatternWidth, wincam::testing::kPatternHeight)
                  : camshare::placeholder_picture(sizes[0].first, sizes[0].second);
      std::size_t first_difference = 0;
      check(same_pixels(want, data, length, first_difference),
            "the sample is the " + expect + " (" + std::to_string(length) + " bytes, first difference at " +
                std::to_string(first_difference) + ")");
      buffer->Unlock();
    } else {
      check(false, "the sample's buffer can be read");
    }
    if (buffer != nullptr) buffer->Release();
    sample->Release();
  }

  // Started again: the stream is updated, not new.
  check_hr(source->Start(presentation, &GUID_NULL, &start), S_OK, "Start again");
  const auto restarted = drain_events(source);
  check(restarted == std::vector<MediaEventType>{MEUpdatedStream, MESourceStarted},
        "a second Start queues MEUpdatedStream, MESourceStarted " + event_list(restarted));
  // Empties the stream's queue of what the second Start left, so that the list taken after Stop
  // holds only what Stop queued.
  drain_events(stream);

  check_hr(source->Stop(), S_OK, "Stop");
  const auto stream_stopped = drain_events(stream);
  const auto source_stopped = drain_events(source);
  check(stream_stopped == std::vector<MediaEventType>{MEStreamStopped} &&
            source_stopped == std::vector<MediaEventType>{MESourceStopped},
        "Stop queues MEStreamStopped and MESourceStopped");
  check_hr(stream->RequestSample(nullptr), MF_E_MEDIA_SOURCE_WRONGSTATE, "RequestSample while stopped");
  wincam::MediaStream2* stream2 = nullptr;
  stream->QueryInterface(wincam::kIidMediaStream2, reinterpret_cast<void**>(&stream2));
  // Run while the source is still stopped, right after RequestSample was refused, so the success
  // can only come from the stream's state being set directly.
  check(stream2 != nullptr && stream2->SetStreamState(MF_STREAM_STATE_RUNNING) == S_OK &&
            stream->RequestSample(nullptr) == S_OK,
        "after SetStreamState(running) RequestSample succeeds without Start");
  drain_events(stream);

  // From here the references are still held, so the objects exist and must answer MF_E_SHUTDOWN.
  // Shutdown itself is the exception: a second call gives S_OK.
  check_hr(source->Shutdown(), S_OK, "Shutdown");
  check_hr(source->GetCharacteristics(&characteristics), MF_E_SHUTDOWN, "GetCharacteristics after Shutdown");
  check_hr(source->Start(presentation, &GUID_NULL, &start), MF_E_SHUTDOWN, "Start after Shutdown");
  check_hr(source->Stop(), MF_E_SHUTDOWN, "Stop after Shutdown");
  check_hr(stream->RequestSample(nullptr), MF_E_SHUTDOWN, "RequestSample after Shutdown");
  check_hr(stream->GetMediaSource(&owner), MF_E_SHUTDOWN, "GetMediaSource after Shutdown");
  if (stream2 != nullptr) {
    MF_STREAM_STATE state{};
    check_hr(stream2->GetStreamState(&state), MF_E_SHUTDOWN, "GetStreamState after Shutdown");
    stream2->Release();
  }
  check_hr(source->Shutdown(), S_OK, "Shutdown again");
  stream->Release();
  presentation->Release();
  if (token != nullptr) token->Release();

  // Shut down through the activation object, the next activation is a new source.
  check_hr(activate->ShutdownObject(), S_OK, "ShutdownObject");
  IMFMediaSource* next = nullptr;
  // The old source is released only after this comparison. While it is held, its address can't be
  // reused, so a different identity really means a different object.
  check(activate->ActivateObject(IID_IMFMediaSource, reinterpret_cast<void**>(&next)) == S_OK && next != nullptr &&
            identity(next) != identity(source),
        "ActivateObject after ShutdownObject builds a new source");
  source->Release();
  if (next != nullptr) next->Release();
  activate->DetachObject();
  activate->Release();
  // Comes after the releases above, as Media Foundation objects should be gone before its
  // shutdown.
  mf.shutdown();
  return failures == 0 ? 0 : 1;
}

}  // namespace corvalith::wincam::client
