// The camera filter's output pin: it negotiates one camera format and an
// allocator with a downstream input pin, offers the formats through
// IAMStreamConfig, names its category through IKsPropertySet, and runs the
// streaming thread while the filter is paused or running.
#pragma once

#include <dshow.h>
#include <windows.h>

#include <memory>

#include "wincam/windows/filter_shared.hpp"

namespace corvalith::wincam {

[[nodiscard]] IPin* make_capture_pin(std::shared_ptr<FilterShared> shared);

// Commits the allocator and starts the streaming thread when connected; called
// under the lock when the filter leaves State_Stopped.
HRESULT start_streaming(FilterShared& shared, const std::shared_ptr<FilterShared>& keep);

}  // namespace corvalith::wincam
