// What the Studio reports of its outputs and of this computer for go-live's
// encode budget: the stream's encoder, the machine's encoder family, engines
// and driver, what its recording and replay buffer add, and its vertical
// canvas. The engine keeps the last report; planning reads copies of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/declare.hpp"

namespace corvalith::engine {

struct StudioOutputInfo {
  std::string os;
  std::string stream_encoder;
  std::string host_sig;  // this computer's hardware in one line, as a benchmark is tied to it
  std::optional<std::string> encoder_family;
  std::optional<std::uint32_t> eng;  // media encode engines
  std::optional<std::uint32_t> nv_major;
  std::optional<std::uint32_t> nv_minor;
  double extra_mpx = 0;  // what the recording and the replay buffer add
  std::uint32_t vertical_encodes = 0;
  std::uint32_t vertical_width = 1080;
  std::uint32_t vertical_height = 1920;
  std::uint32_t cores = 1;
  std::uint32_t extra_sessions = 0;
  bool record_shares = false;
  bool vertical_on = false;
  bool operator==(const StudioOutputInfo&) const = default;
};
CORVALITH_JSON_RECORD(StudioOutputInfo);

}  // namespace corvalith::engine
