// The state the camera filter, its pin and the pin's streaming thread share, all
// under one mutex. The filter pointer is not owning (the filter owns the pin, which
// holds this): the filter clears it when it goes.
#pragma once

#include <dshow.h>
#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "wincam/camera_formats.hpp"

namespace corvalith::wincam {

// One streaming thread and the flag that asks it to end.
struct StreamRun {
  std::shared_ptr<std::atomic<bool>> stop;
  std::thread thread;
};

struct FilterShared {
  std::mutex lock;
  std::wstring name;
  std::optional<CameraFormat> connected_format;
  std::optional<CameraFormat> preferred_format;
  IFilterGraph* graph = nullptr;  // not owning
  IReferenceClock* clock = nullptr;
  REFERENCE_TIME start_time = 0;
  IBaseFilter* filter = nullptr;  // not owning
  IPin* connected_pin = nullptr;
  IMemInputPin* input = nullptr;
  IMemAllocator* allocator = nullptr;
  std::optional<StreamRun> run;
  FILTER_STATE state = State_Stopped;

  ~FilterShared();
};

// Sets the stop flag and waits for the thread (never under the lock).
void end_stream_run(std::optional<StreamRun> run);

}  // namespace corvalith::wincam
