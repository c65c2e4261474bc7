// The pin's streaming thread "corvalith-camera": one allocator sample per frame
// period, filled from the shared memory (the writer's frame fitted to the
// connected format, or the placeholder), stamped and delivered downstream.
#pragma once

#include <dshow.h>
#include <windows.h>

#include <atomic>
#include <memory>

#include "wincam/camera_formats.hpp"
#include "wincam/windows/filter_shared.hpp"

namespace corvalith::wincam {

// Takes its own references to the input and the allocator.
void run_stream_thread(std::shared_ptr<FilterShared> shared, std::shared_ptr<std::atomic<bool>> stop,
                       IMemInputPin* input, IMemAllocator* allocator, CameraFormat format);

}  // namespace corvalith::wincam
