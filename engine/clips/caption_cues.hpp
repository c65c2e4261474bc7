// A clip's captions as the caption routes and the editor pass them: timed
// lines in saved order. Reading takes them as they stand; whether the list
// makes sense as a whole is the save's check.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/json/declare.hpp"
#include "base/json/value_fwd.hpp"

namespace corvalith::engine {

struct Cue {
  std::uint64_t start_ms = 0;  // from the start of the clip
  std::uint64_t end_ms = 0;
  std::string text;
  bool operator==(const Cue&) const = default;
};
CORVALITH_JSON_RECORD(Cue);

// The body that saves a clip's captions: {"cues": [...]} and nothing else.
struct CuesBody {
  std::vector<Cue> cues;
  bool operator==(const CuesBody&) const = default;
};
CORVALITH_JSON_RECORD(CuesBody);

[[nodiscard]] json::Value cues_to_json(std::span<const Cue> cues);

}  // namespace corvalith::engine
