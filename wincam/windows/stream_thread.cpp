#include "wincam/windows/stream_thread.hpp"

#include <chrono>
#include <span>
#include <thread>

#include "wincam/windows/com_object.hpp"
#include "wincam/windows/media_types.hpp"

namespace corvalith::wincam {

namespace {

// SetThreadDescription is there from Windows 10 1607 on; older systems go unnamed.
void name_this_thread() {
  using Describe = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  if (HMODULE kernel = GetModuleHandleW(L"kernel32.dll")) {
    if (auto describe =
            reinterpret_cast<Describe>(reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")))) {
      describe(GetCurrentThread(), L"corvalith-camera");
    }
  }
}

}  // namespace

void run_stream_thread(std::shared_ptr<FilterShared> shared, std::shared_ptr<std::atomic<bool>> stop,
                       IMemInputPin* input, IMemAllocator* allocator, CameraFormat format) {
  name_this_thread();
  const bool joined = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  // Running out of memory ends the thread, as a lost allocator does.
  try {
    auto feed = directshow_feed();
    const auto d = static_cast<REFERENCE_TIME>(format.frame_duration);
    const auto bytes = static_cast<long>(frame_bytes(format));
    const auto period = std::chrono::nanoseconds(100 * (d < 1 ? 1 : d));
    auto deadline = std::chrono::steady_clock::now();
    for (std::uint64_t i = 0; !stop->load(std::memory_order_acquire); ++i) {
      IMediaSample* sample = nullptr;
      if (FAILED(allocator->GetBuffer(&sample, nullptr, nullptr, 0)) || sample == nullptr) break;
      BYTE* data = nullptr;
      if (FAILED(sample->GetPointer(&data)) || data == nullptr || sample->GetSize() < bytes) {
        sample->Release();
        break;
      }
      // A live frame, the last one again or the placeholder: always a whole picture.
      (void)feed.read(camshare::now_ms(), format.width, format.height, format.kind,
                      std::span<std::uint8_t>(data, static_cast<std::size_t>(bytes)));

      FILTER_STATE state;
      IReferenceClock* clock = nullptr;
      REFERENCE_TIME start_time = 0;
      {
        std::lock_guard g(shared->lock);
        state = shared->state;
        clock = take_ref(shared->clock);
        start_time = shared->start_time;
      }
      REFERENCE_TIME start = static_cast<REFERENCE_TIME>(i) * d;
      REFERENCE_TIME now = 0;
      if (state == State_Running && clock != nullptr && SUCCEEDED(clock->GetTime(&now))) {
        start = now - start_time < 0 ? 0 : now - start_time;
      }
      drop_ref(clock);
      REFERENCE_TIME stop_time = start + d;
      sample->SetTime(&start, &stop_time);
      sample->SetSyncPoint(TRUE);
      sample->SetDiscontinuity(i == 0 ? TRUE : FALSE);
      sample->SetActualDataLength(bytes);
      const HRESULT delivered = input->Receive(sample);
      sample->Release();
      if (FAILED(delivered)) std::this_thread::sleep_for(std::chrono::milliseconds(20));

      // Absolute deadlines; a late frame starts afresh from now instead of a burst.
      deadline += period;
      const auto t = std::chrono::steady_clock::now();
      if (deadline < t) {
        deadline = t;
      } else {
        std::this_thread::sleep_until(deadline);
      }
    }
  } catch (...) {
  }
  input->Release();
  allocator->Release();
  shared.reset();
  if (joined) CoUninitialize();
}

}  // namespace corvalith::wincam
