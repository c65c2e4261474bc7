// Changing, saving and showing the channel totals: every change goes through
// `update_channel_total`, which saves a total that changed (or whose last save
// failed) and sends the counters their new view; the event pipeline raises
// the totals between polls with `count_channel_totals`.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "base/async/task.hpp"
#include "core/labels/channel_totals.hpp"
#include "core/model/event.hpp"
#include "engine/engine.hpp"
#include "store/tables/access/accounts.hpp"

namespace corvalith::engine {

// The current total (or none) to the new one (or none: no change).
using ChannelTotalCompute = std::function<std::optional<core::ChannelTotal>(const std::optional<core::ChannelTotal>&)>;

[[nodiscard]] async::Task<void> update_channel_total(EngineRef engine, core::Platform platform,
                                                     store::ChannelMetric metric, ChannelTotalCompute compute);

// Writes the current total of the key; a failure keeps the key unsaved and
// wakes the engine's tasks the first time.
[[nodiscard]] async::Task<void> save_channel_total(EngineRef engine, core::Platform platform,
                                                   store::ChannelMetric metric);

// Platform name to metric name to total, for the platforms connected now or
// with a saved account.
using ChannelTotalsSnapshot = std::map<std::string, std::map<std::string, core::ChannelTotal>>;
[[nodiscard]] ChannelTotalsSnapshot channel_totals_snapshot(const Engine& engine);

// The overlay "state" frame {"channel_totals": snapshot}.
void refresh_channel_totals_view(Engine& engine);

// The metric and count a live follow or new subscription adds; none for the
// rest and for platforms that don't keep that metric.
struct ChannelTotalCount {
  store::ChannelMetric metric = store::ChannelMetric::Followers;
  std::uint64_t count = 0;
};
[[nodiscard]] std::optional<ChannelTotalCount> channel_total_count(const core::Event& event);

// The pipeline's stage: raises the platform's total by what the event adds.
[[nodiscard]] async::Task<void> count_channel_totals(EngineRef engine, const core::Event& event);

}  // namespace corvalith::engine
