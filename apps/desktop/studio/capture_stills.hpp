// The pickers' stills on the desktop: a display, a window or a capture device
// shown before a source is made of it. A recent still is answered again unless the
// page asks for a fresh one; a device the open collection holds is never opened a
// second time (its still is drawn from the collection's source, or the page waits);
// everything else is read straight from the X server or the camera, two at a time
// at most, on a blocking worker.
#pragma once

#include <memory>

#include "base/async/semaphore.hpp"
#include "base/async/window_loop.hpp"
#include "base/json/value.hpp"
#include "studio/host/reads/still_cache.hpp"
#include "studio/host/reads/still_picture.hpp"
#include "studio/host/reads/still_request.hpp"
#include "studio/host/studio_host.hpp"

namespace corvalith::desktop {

// What every still of the program shares, held by the desktop's Studio host.
struct StillState {
  std::shared_ptr<studio::StillCache> cache = std::make_shared<studio::StillCache>();
  // Each direct still opens a capture of its own; a page of pickers asks for many.
  std::shared_ptr<async::Semaphore> captures = std::make_shared<async::Semaphore>(2);
  studio::StillReaders readers;
  studio::DeviceListed device_listed;  // empty: the cameras the kernel lists
};

// {"image": data URL, "width", "height"}, {"image": null} when there is nothing to
// show, {"image": null, "waiting": true} while the collection's source holds the
// device without a picture; a still that can't be taken fails with its reason.
[[nodiscard]] studio::HostTask<json::Value> run_command_on_window(async::WindowLoop& loop,
                                                                  studio::StillRequest request,
                                                                  std::shared_ptr<StillState> stills);

}  // namespace corvalith::desktop
