// What a destination's task needs to push one RTMP or RTMPS destination: the
// server (and a backup) checked, the stream key, how it retries. A custom
// server's key comes from the secret store when the destination starts; a
// platform's server and key from its connector.
#pragma once

#include <expected>
#include <string>

#include "base/async/task.hpp"
#include "connector/connector.hpp"
#include "core/model/connector_error.hpp"
#include "core/model/platform.hpp"
#include "engine/engine.hpp"
#include "golive/golive_config.hpp"
#include "golive/push/destination_supervisor.hpp"
#include "studio/host/studio_host.hpp"

namespace corvalith::engine {

inline constexpr std::string_view kDestinationKeyPrefix = "golive_dest_";
inline constexpr std::chrono::seconds kPlatformAnswerLimit{30};
// How long a connector ingest task's answer is shared with later starts.
inline constexpr std::chrono::seconds kIngestTaskReuse{120};

struct RetryChoice {
  std::uint32_t first_wait_s = 1;
  std::uint32_t max_wait_s = 30;
  std::uint32_t tries = 6;
};
// From the destination's own advanced entry, else 1 s, 30 s; 6 tries.
[[nodiscard]] RetryChoice destination_retry_policy(const golive::Advanced& advanced, const std::string& id);

// The Studio's reconnect settings over that: with reconnecting on, its number of
// tries, and its wait for a destination that keeps the first wait of 1 s; with
// it off, or settings that can't be read, 1 s, 30 s and tries without end.
[[nodiscard]] RetryChoice with_studio_reconnect(RetryChoice choice, const golive::Advanced& advanced,
                                                const std::string& id,
                                                const studio::HostResult<studio::StudioSettings>& settings);

// The platform of a destination of kind twitch, youtube or kick.
[[nodiscard]] core::Platform platform_of(golive::DestinationKind kind);

// A platform's connector failure as one sentence for the user, in the words of
// preparing a stream or of checking a destination.
[[nodiscard]] std::string describe_platform_error(core::Platform platform, const core::ConnectorError& error,
                                                  bool preparing);

// Tells the platform's connector the stream keys of the custom servers that
// carry the vertical picture, so it never hands one of them to another picture.
void share_vertical_keys(const Engine& engine, connector::Connector& connector);

// A ready `PushDestination`, or the sentence that tells the user why the destination can't start.
async::Task<std::expected<golive::PushDestination, std::string>> resolve_push_target(EngineRef engine,
                                                                                    golive::DestinationConfig d);

}  // namespace corvalith::engine
