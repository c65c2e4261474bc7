// What a hub reader has waiting, for tests that check the order a stream's
// messages reach its readers in, and the next message a reader gets.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "base/async/broadcast.hpp"
#include "base/async/task.hpp"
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

// The reader's next message, going on past any it fell behind on; none once the
// hub has closed the ring.
inline async::Task<std::shared_ptr<const HubMessage>> next_hub_message(HubSubscription& sub) {
  for (;;) {
    auto next = sub.ring.recv();
    auto got = co_await std::move(next);
    if (got) co_return std::move(*got);
    if (std::holds_alternative<async::Closed>(got.error())) co_return nullptr;
  }
}

}  // namespace corvalith::golive::testing
