/*
 * Turns the source table and the device records into a status per camera source, and sets apart
 * open sessions that give no picture.
 */
#include "ziroraraz/audio/thread/engine_snapshot.hpp"

namespace corvalith::ziroraraz {

CameraStatusSnapshot build_camera_status(const std::vector<CameraSourceRef>& sources,
                                         const std::map<std::string, CameraDeviceRecord>& devices) {
  CameraStatusSnapshot out;
  if (devices.empty()) return out;
  for (const CameraSourceRef& s : sources) {
    if (!s.device) continue;
    const auto it = devices.find(*s.device);
    if (it == devices.end() || !it->second.opened) continue;
    const CameraDeviceRecord& d = it->second;
    out.cameras[s.name] = d.waiting ? CameraStatus{"waiting", std::string("Waiting for the camera"), d.status}
                                    : CameraStatus{"live", std::nullopt, d.status};
    // A live camera is listed too when `no_picture` is set, while one without an open session is
    // not.
    if (d.session_open && (d.waiting || d.no_picture)) out.not_delivering.insert(s.name);
  }
  return out;
}

}  // namespace corvalith::ziroraraz
