// What the go-live page shows of an external OBS that streams into the local
// ingest: whether OBS answers, points here and streams, what it streamed to
// before, the Aitum Multistream outputs and Aitum Vertical's stream. Read over
// one short connection of its own; it never fails and changes nothing: what
// can't be read is absent or false, and isn't logged.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "golive/obs_link_view.hpp"
#include "golive/saved_targets.hpp"
#include "obs/client/obs_client.hpp"

namespace corvalith::engine {

// `ingest_address`: none while the local ingest isn't running, so OBS never
// points here then.
[[nodiscard]] async::Task<golive::ObsSetupStatus> read_obs_setup_status(EngineRef engine,
                                                                        std::optional<std::string> ingest_address);
// The same over a connection the caller holds open (a set-up answers with it).
[[nodiscard]] async::Task<golive::ObsSetupStatus> obs_setup_status_on(EngineRef engine, const obs::ObsClient& client,
                                                                      std::optional<std::string> ingest_address);

// None when they can't be told: the plug-in didn't answer and its settings
// file lists none, or OBS's output list can't be read.
[[nodiscard]] async::Task<std::optional<std::vector<golive::AitumOutput>>> read_aitum_multistream_outputs(
    EngineRef engine, const obs::ObsClient& client);

// None when Aitum Vertical doesn't answer.
[[nodiscard]] async::Task<std::optional<golive::VerticalSetupStatus>> vertical_setup_view(const Engine& engine,
                                                                                          const obs::ObsClient& client);

// The kept "golive_vertical_before"; none when there is none or it can't be read.
[[nodiscard]] std::optional<golive::VerticalBefore> vertical_before_view(const Engine& engine);
// The label of the kept "golive_obs_before"; none likewise.
[[nodiscard]] std::optional<std::string> obs_before_label(const Engine& engine);

}  // namespace corvalith::engine
