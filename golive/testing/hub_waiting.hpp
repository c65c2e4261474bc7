// What a hub reader has waiting, for tests that check the order a stream's
// messages reach its readers in.
#pragma once

#include <string>

#include "golive/hub/media_hub.hpp"

namespace corvalith::golive::testing {

// In order: V video, A audio, M metadata, E end.
inline std::string waiting_messages(const HubSubscription& sub) {
  std::string out;
  (void)sub.ring.holds_waiting([&](const HubMessage& m) {
    out += "VAME"[m.index()];
    return false;
  });
  return out;
}

inline bool stream_ended(const HubSubscription& sub) {
  return sub.ring.holds_waiting([](const HubMessage& m) { return m.index() == 3; });
}

}  // namespace corvalith::golive::testing
