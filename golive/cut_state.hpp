// Where the cutter of the vertical picture stands: waiting, starting, running
// with the FFmpeg encoder it chose and where that runs, or failed.
#pragma once

#include <string>
#include <variant>

#include "base/json/declare.hpp"

namespace corvalith::golive {

namespace cut_state {
struct Waiting {
  bool operator==(const Waiting&) const = default;
};
struct Starting {
  bool operator==(const Starting&) const = default;
};
struct Running {
  std::string encoder;  // "h264_nvenc", "libx264", ...
  std::string on;       // "your graphics card" or "the processor"
  bool operator==(const Running&) const = default;
};
CORVALITH_JSON_RECORD(Running);
struct Failed {
  std::string reason;
  bool operator==(const Failed&) const = default;
};
CORVALITH_JSON_RECORD(Failed);
}  // namespace cut_state

// Tagged by "state".
struct CutState : std::variant<cut_state::Waiting, cut_state::Starting, cut_state::Running, cut_state::Failed> {
  using variant::variant;
  friend bool operator==(const CutState& a, const CutState& b) {
    return static_cast<const variant&>(a) == static_cast<const variant&>(b);
  }
};
CORVALITH_JSON_UNION(CutState);

}  // namespace corvalith::golive
