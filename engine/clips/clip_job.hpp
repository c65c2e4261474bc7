// One background clip job (trim, compile, captions, burn-in, upload) with its
// state and progress, as the job routes answer it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/declare.hpp"
#include "base/json/value_fwd.hpp"

namespace corvalith::engine {

enum class ClipJobKind : std::uint8_t { Trim, Compile, Captions, Burn, Upload };
CORVALITH_JSON_ENUM(ClipJobKind);
enum class ClipJobState : std::uint8_t { Queued, Running, Done, Failed, Cancelled };
CORVALITH_JSON_ENUM(ClipJobState);

struct ClipJobError {
  std::string message;
  std::string hint;
  bool operator==(const ClipJobError&) const = default;
};
CORVALITH_JSON_RECORD(ClipJobError);

struct ClipJob {
  std::string id;
  ClipJobKind kind = ClipJobKind::Trim;
  std::string label;  // what the job is, for the user
  ClipJobState state = ClipJobState::Queued;
  float progress = 0;                 // not finite: null
  std::optional<std::string> output;  // the file it made
  std::optional<std::string> link;    // an upload's address
  std::optional<ClipJobError> error;
  std::int64_t started = 0;  // Unix ms
  std::optional<std::int64_t> finished;
  bool operator==(const ClipJob&) const = default;
};
CORVALITH_JSON_RECORD(ClipJob);

[[nodiscard]] json::Value clip_job_to_json(const ClipJob& job);

}  // namespace corvalith::engine
