// The Windows 11 camera's live media source and its one NV12 video stream. The
// source has no thread: each RequestSample fills one sample at once from the
// shared memory (the writer's frame, the last one again, or the placeholder) and
// queues it on the stream's event queue.
#pragma once

#include <mfidl.h>
#include <windows.h>

namespace corvalith::wincam {

// A new source (count 1) whose attributes copy `activation`'s, offering the NV12
// formats for the writer seen now; the first failing step's error.
HRESULT build_camera_source(IMFAttributes* activation, IMFMediaSourceEx** out);

}  // namespace corvalith::wincam
