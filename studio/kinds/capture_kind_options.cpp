// The panels of the kinds that capture a screen, a window, a camera, an NDI sender
// or sound, their lists filled from what this computer has at the moment of asking.
// The kinds of other systems get panels of the same shape with lists that are empty
// or hold only the default entry.
#include <fmt/format.h>

#include "studio/kinds/kind_option.hpp"

namespace corvalith::studio {

namespace {

using Pairs = std::vector<std::pair<std::string, json::Value>>;

KindOption listed(std::string_view key, std::string_view label, const Pairs& pairs) {
  return list_option(key, label, choice_items_from_pairs(pairs));
}

// The key differs by system, so the caller passes it in. Sizes are stored as text such as
// "1280x720", frame rates as numbers.
KindOptions camera_panel(std::string_view key, const Pairs& devices) {
  return {listed(key, "Device", devices),
          list_option("resolution", "Size",
                      {{"Its own", ""}, {"720p", "1280x720"}, {"1080p", "1920x1080"}, {"4K", "3840x2160"}}),
          list_option("fps", "Frame rate", {{"Its own", 0}, {"30", 30}, {"60", 60}})};
}

Pairs default_device() { return {{"Default", "default"}}; }

// An app's window as an app-sound capture names it: colons of the title written as
// "#3A", then "::" and the executable.
std::string app_window_value(const CaptureWindow& w) {
  // Escaping the title's colons keeps the "::" before the executable unambiguous: title "a:b" of
  // app "x" gives "a#3Ab::x.exe".
  std::string title;
  for (const char c : w.title) {
    if (c == ':') {
      title += "#3A";
    } else {
      title += c;
    }
  }
  return title + "::" + w.app + ".exe";
}

}  // namespace

std::optional<KindOptions> capture_kind_options(std::string_view kind) {
  // Building the listings is cheap, since they are functions. Only the branch for the requested
  // kind calls one, so asking for cameras doesn't look for windows.
  return capture_kind_options(kind, system_device_listings());
}

// A listing may be left unset. Each branch tests it before the call, because calling an empty
// std::function throws, and offers what it can without it.
std::optional<KindOptions> capture_kind_options(std::string_view kind, const DeviceListings& listings) {
  if (kind == "screen_capture") {
    return KindOptions{list_option("type", "What to capture", {{"A whole screen", 0}, {"One window", 1}, {"One app", 2}}),
                       new_kind_option("show_cursor", "Show cursor", "bool")};
  }
  if (kind == "window_capture") {
    Pairs windows;
    if (listings.windows) {
      // The user sees the app and title, while the stored value is the window's handle.
      for (const auto& w : listings.windows()) windows.emplace_back(fmt::format("[{}] {}", w.app, w.title), w.handle);
    }
    return KindOptions{listed("window", "Window", windows), new_kind_option("cursor", "Show cursor", "bool")};
  }
  if (kind == "monitor_capture") {
    Pairs displays;
    if (listings.displays) {
      for (const auto& d : listings.displays()) {
        // The label counts from 1 but the stored value from 0: index 0 at 1920 by 1080 reads
        // "Display 1 (1920x1080)" and stores 0.
        displays.emplace_back(fmt::format("Display {} ({}x{})", d.index + 1, d.width, d.height), d.index);
      }
    }
    return KindOptions{listed("monitor", "Display", displays),
                       new_kind_option("capture_cursor", "Show cursor", "bool")};
  }
  if (kind == "xshm_input") {
    return KindOptions{list_option("screen", "Screen", {}), new_kind_option("show_cursor", "Show cursor", "bool")};
  }
  if (kind == "dshow_input") {
    Pairs cameras;
    if (listings.cameras) {
      for (const auto& c : listings.cameras()) cameras.emplace_back(c.name, c.id);
    }
    // The panel is built even when no camera was found, so size and frame rate can still be
    // chosen.
    return camera_panel("video_device_id", cameras);
  }
  // Same panel as above under another key, with no devices to pick from.
  if (kind == "av_capture_input" || kind == "av_capture_input_v2") return camera_panel("device", {});
  if (kind == "v4l2_input") return camera_panel("device_id", {});
  if (kind == "ndi_source") {
    Pairs names;
    if (listings.ndi_sources) {
      // No answer from the lister and an answer without senders both lead to an empty list. The
      // name serves as label and value alike.
      if (const auto found = listings.ndi_sources()) {
        for (const auto& n : *found) names.emplace_back(n, n);
      }
    }
    return KindOptions{listed("ndi_source_name", "Source name", names)};
  }
  if (kind == "wasapi_input_capture") {
    // The default entry comes first and is there even when the listing is unset or finds nothing.
    Pairs devices = default_device();
    if (listings.audio_inputs) {
      for (const auto& d : listings.audio_inputs()) devices.emplace_back(d.name, d.id);
    }
    return KindOptions{listed("device_id", "Device", devices)};
  }
  // These kinds offer only the default device, without asking any listing.
  if (kind == "wasapi_output_capture" || kind == "pulse_input_capture" || kind == "pulse_output_capture" ||
      kind == "coreaudio_input_capture") {
    return KindOptions{listed("device_id", "Device", default_device())};
  }
  if (kind == "wasapi_process_output_capture") {
    Pairs windows;
    if (listings.windows) {
      for (const auto& w : listings.windows()) {
        // The stored value ends in the executable's name, so a window without an app can't be
        // addressed and is left out.
        if (w.app.empty()) continue;
        // Unlike the window capture above, this stores title and executable instead of the handle.
        windows.emplace_back(fmt::format("[{}.exe]: {}", w.app, w.title), app_window_value(w));
      }
    }
    return KindOptions{listed("window", "Window", windows)};
  }
  if (kind == "sck_audio_capture" || kind == "coreaudio_output_capture") {
    return KindOptions{list_option("type", "What to capture",
                                   {{"All the computer\u2019s sound", 0}, {"One app\u2019s sound", 1}})};
  }
  // Tells the caller that the kind is not a capture kind known here, as opposed to one whose lists
  // are empty.
  return std::nullopt;
}

}  // namespace corvalith::studio
