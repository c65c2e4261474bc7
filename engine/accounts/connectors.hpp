// The engine's connectors: one shared connector per connected platform, and
// the event task that feeds the event queue for it. Installing a connector
// replaces the platform's earlier one and stops its task; callers copy a
// handle out and release the map's lock before awaiting an operation.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "base/async/runtime.hpp"
#include "connector/connector.hpp"
#include "core/model/platform.hpp"
#include "engine/accounts/connector_map.hpp"

namespace corvalith::engine {

class Connectors {
 public:
  Connectors() = default;
  Connectors(const Connectors&) = delete;
  Connectors& operator=(const Connectors&) = delete;
  ~Connectors();

  [[nodiscard]] connector::ConnectorHandle connector_for(core::Platform p) const { return map_.connector_for(p); }
  [[nodiscard]] std::vector<connector::ConnectorHandle> connected() const { return map_.connected_platforms(); }
  [[nodiscard]] const ConnectorMap<connector::Connector>& map() const { return map_; }

  // Under the platform the connector names; the previous task is aborted.
  void install(connector::ConnectorHandle connector, std::optional<async::AbortHandle> task);
  // Takes the platform's connector out and stops its event task.
  connector::ConnectorHandle remove(core::Platform p);
  // Stops every event task (shut-down).
  void stop_all();

  // The saved YouTube account's channel details are settled: a refresh has
  // nothing to do. A refresh claims the flag as it starts (the answer is the
  // flag before) and lets go when it could not tell; a new sign-in sets it.
  [[nodiscard]] bool claim_youtube_settled() { return youtube_settled_.exchange(true); }
  void settle_youtube() { youtube_settled_.store(true); }
  void unsettle_youtube() { youtube_settled_.store(false); }

 private:
  ConnectorMap<connector::Connector> map_;
  std::mutex tasks_mutex_;
  std::map<core::Platform, async::AbortHandle> tasks_;
  std::atomic<bool> youtube_settled_{false};
};

}  // namespace corvalith::engine
