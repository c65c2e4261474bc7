// What the capture kinds' panels list at the moment they are asked for: the
// displays and windows (from the X server here), the cameras (the kernel's video
// devices), the sound inputs (the sound server's), and the NDI senders (through the
// NDI runtime when the Studio services have one). Each listing is asked on every
// call; none is cached here.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvalith::studio {

struct CaptureDisplay {
  std::uint32_t index = 0;  // from 0, in the system's order
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string id;  // what "monitor_id" names it by
};

struct CaptureWindow {
  std::string title;
  std::string app;  // empty when it can't be told
  std::uint32_t handle = 0;
};

struct DeviceEntry {
  std::string id;
  std::string name;
};

struct DeviceListings {
  std::function<std::vector<CaptureDisplay>()> displays;
  std::function<std::vector<CaptureWindow>()> windows;
  std::function<std::vector<DeviceEntry>()> cameras;
  std::function<std::vector<DeviceEntry>()> audio_inputs;
  // None when the NDI runtime can't be loaded or its finder can't be made.
  std::function<std::optional<std::vector<std::string>>()> ndi_sources;
};

// This computer's listings; the NDI one answers none until the services set theirs.
[[nodiscard]] DeviceListings system_device_listings();
void set_ndi_source_lister(std::function<std::optional<std::vector<std::string>>()> lister);

}  // namespace corvalith::studio
