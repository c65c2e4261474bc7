// What the Studio reports of its outputs and of this computer for go-live's encode
// budget: the stream's encoder, the machine's encoder family, engines and driver,
// what its recording and replay buffer add, and its vertical canvas. The engine
// keeps the last report; its planning reads copies of it.
//
//   StreamOutputInfo info = stream_output_info_answer(facts, machine_profile());
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/declare.hpp"
#include "studio/host/outputs/output_facts.hpp"
#include "studio/system/machine_profile.hpp"

namespace corvalith::studio {

struct StreamOutputInfo {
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
  bool operator==(const StreamOutputInfo&) const = default;
};
CORVALITH_JSON_RECORD(StreamOutputInfo);

// The report from the window's facts and the machine: the stream's encoder under the
// cap at full bitrate, and the sessions a recording that can't share the stream's
// encode and a wanted replay buffer add, each the canvas's rate. A software encode
// beside a hardware stream runs on the processor and isn't counted.
[[nodiscard]] StreamOutputInfo stream_output_info_answer(const StreamOutputFacts& facts,
                                                         const MachineProfile& machine);

}  // namespace corvalith::studio
