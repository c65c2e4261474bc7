// The engine's published copy of its live state, for readers that must not wait for
// a whole frame: names, values, outputs and the supervision lists as the frame loop
// gives them, and each camera source's status ("live" or "waiting").
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace corvalith::ziroraraz {

struct CameraStatus {
  std::string state;  // "live" or "waiting"
  std::optional<std::string> message;
  std::uint32_t status = 0;
  friend bool operator==(const CameraStatus&, const CameraStatus&) = default;
};

// A capture device as the engine keeps it.
struct CameraDeviceRecord {
  bool opened = false;  // in any state but "not opened"
  bool waiting = false;  // waits for its first picture
  bool no_picture = false;
  bool session_open = false;
  std::uint32_t status = 0;
};

// One source of the live state's source table and the device key it captures.
struct CameraSourceRef {
  std::string name;
  std::optional<std::string> device;
};

struct CameraStatusSnapshot {
  std::map<std::string, CameraStatus> cameras;
  std::set<std::string> not_delivering;
};

[[nodiscard]] CameraStatusSnapshot build_camera_status(const std::vector<CameraSourceRef>& sources,
                                                       const std::map<std::string, CameraDeviceRecord>& devices);

}  // namespace corvalith::ziroraraz
