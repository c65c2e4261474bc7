// One run of the show as the page sees it: its phase, its times, the scene it
// puts on air and the results of its steps in the order they were added.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/declare.hpp"

namespace corvalith::core {

enum class SessionPhase : std::uint8_t { Starting, Countdown, Live, Ended };
CORVALITH_JSON_ENUM(SessionPhase);

// Where the show state stands (not the session's phase).
enum class ShowStage : std::uint8_t { Idle, Starting, PreShow, Countdown, Live, Ending };

struct ShowStep {
  std::string id;      // machine name, such as "countdown"
  std::string label;   // the step's name for the user
  std::string status;  // "done", "skipped", "failed" or "waiting"
  std::string detail;  // one sentence; empty when there is nothing to say
  bool operator==(const ShowStep&) const = default;
};
CORVALITH_JSON_RECORD(ShowStep);

struct ShowSession {
  std::string id;  // ULID
  SessionPhase phase = SessionPhase::Starting;
  std::int64_t started_at = 0;  // Unix ms
  std::optional<std::int64_t> countdown_ends_at;
  std::optional<std::string> live_scene;
  std::optional<std::int64_t> ended_at;
  std::vector<ShowStep> steps;
  bool operator==(const ShowSession&) const = default;
};
CORVALITH_JSON_RECORD(ShowSession);

}  // namespace corvalith::core
