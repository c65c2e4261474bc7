// The last upload check worked out again for a proposed configuration, from
// its stored numbers: nothing is measured, so a change of the destination list
// mid-stream can be judged at once against the upload the computer has.
#pragma once

#include <optional>

#include "engine/engine.hpp"
#include "golive/golive_config.hpp"
#include "golive/limits/upload_measurement.hpp"

namespace corvalith::engine {

// None when no upload check has finished yet. One row per sending destination
// of `config`, in order; a stored server problem is dropped while a stream is
// live, since the stream itself shows whether the servers answer.
[[nodiscard]] std::optional<golive::UploadMeasurement> upload_check_for_config(const Engine& engine,
                                                                              const golive::GoLiveConfig& config);

}  // namespace corvalith::engine
