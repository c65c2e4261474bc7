/*
 * Supplies the device lists as functions that query the system when called, so building them costs
 * no lookup. NDI senders come from a lister registered at run time and kept in one process-wide
 * slot.
 */
#include "studio/kinds/device_listings.hpp"

#include <algorithm>
#include <mutex>

#include "ziroraraz/capture/camera_capture.hpp"
#include "ziroraraz/capture/x11_targets.hpp"
#include "ziroraraz/engine/status/support_probes.hpp"

namespace corvalith::studio {

namespace {

struct NdiLister {
  std::mutex lock;
  std::function<std::optional<std::vector<std::string>>()> list;
};
NdiLister& ndi_lister() {
  static NdiLister l;
  return l;
}

// Negative sizes become 0, since a plain cast would turn -1 into 4294967295.
std::uint32_t side(std::int32_t v) { return static_cast<std::uint32_t>(std::max(v, 0)); }

}  // namespace

// Replaces the previous lister. Listings handed out earlier use the new one as well, because they
// read the slot at each call.
void set_ndi_source_lister(std::function<std::optional<std::vector<std::string>>()> lister) {
  std::lock_guard l(ndi_lister().lock);
  ndi_lister().list = std::move(lister);
}

DeviceListings system_device_listings() {
  DeviceListings out;
  out.displays = [] {
    std::vector<CaptureDisplay> list;
    std::uint32_t index = 0;
    for (const auto& d : ziroraraz::list_display_records()) {
      // Numbered from 0 in the order reported. A display without an id is identified by its name.
      list.push_back({index++, side(d.width), side(d.height), d.id.empty() ? d.name : d.id});
    }
    return list;
  };
  out.windows = [] {
    std::vector<CaptureWindow> list;
    for (const auto& w : ziroraraz::list_windows()) list.push_back({w.title, w.app, w.handle});
    return list;
  };
  out.cameras = [] {
    std::vector<DeviceEntry> list;
    for (const auto& c : ziroraraz::list_cameras()) list.push_back({c.device, c.name.empty() ? c.device : c.name});
    return list;
  };
  // The sound server names its inputs by the name a source's "device_id" keeps.
  out.audio_inputs = [] {
    std::vector<DeviceEntry> list;
    for (const auto& d : ziroraraz::list_audio_devices()) {
      if (d.kind == "input") list.push_back({d.name, d.name});
    }
    return list;
  };
  out.ndi_sources = []() -> std::optional<std::vector<std::string>> {
    std::function<std::optional<std::vector<std::string>>()> list;
    {
      std::lock_guard l(ndi_lister().lock);
      // Copied out so that the lister runs without the lock, and a slow one doesn't block
      // registering another.
      list = ndi_lister().list;
    }
    if (!list) return std::nullopt;
    return list();
  };
  return out;
}

}  // namespace corvalith::studio
