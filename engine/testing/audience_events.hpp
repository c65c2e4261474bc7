// Tests and benchmarks only: audience events as a platform connection would
// hand them over, one of four kinds in turn by index (a chat line, a follow,
// a three-month subscription, a captured tip of 5.00 USD), from 97 viewers.
#pragma once

#include <cstdint>
#include <string>

#include "core/model/event.hpp"
#include "store/ids.hpp"

namespace corvalith::engine::testing {

inline core::Actor sample_viewer(int i) {
  core::Actor a;
  a.id = "u" + std::to_string(i % 97);
  a.login = "viewer" + std::to_string(i % 97);
  a.display_name = "Viewer " + std::to_string(i % 97);
  return a;
}

inline core::Event sample_audience_event(int i, std::string source_id, std::int64_t at_ms) {
  core::Event e;
  e.id = store::new_ulid();
  e.source_id = std::move(source_id);
  e.occurred_at = at_ms;
  e.received_at = at_ms;
  switch (i % 4) {
    case 0:
      e.kind = core::EventKind::ChatMessage{sample_viewer(i), core::Content{"hello there " + std::to_string(i), {}}};
      break;
    case 1: e.kind = core::EventKind::Follow{sample_viewer(i)}; break;
    case 2: {
      core::EventKind::Subscription s;
      s.actor = sample_viewer(i);
      s.months = 3;
      e.kind = s;
      break;
    }
    default: {
      core::EventKind::Tip t;
      t.actor = sample_viewer(i);
      t.money = core::Money{500, "USD"};
      t.status = core::TipStatus::Captured;
      e.platform = core::Platform::Tips;
      e.kind = t;
    }
  }
  return e;
}

}  // namespace corvalith::engine::testing
