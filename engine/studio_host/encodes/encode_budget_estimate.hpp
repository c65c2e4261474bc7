// How much encoding this computer can take for go-live: a rate in megapixels a
// second, a number of simultaneous encoder sessions, where the figures come from and,
// when they are only an estimate, a note that says so. A saved benchmark counts only
// when it was measured on this computer, for the same kind of encoder.
//
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "studio/host/outputs/stream_output_info.hpp"
#include "golive/encode_plan_view.hpp"
#include "golive/plan/encode_plan_input.hpp"
#include "studio/settings/studio_bench.hpp"

namespace corvalith::engine {

// What the Studio reports of its stream and of this computer.
struct StudioMachineInfo {
  std::string os;                                   // "windows", "linux", "macos" or another name
  std::string encoder;                              // the stream's encoder id
  std::string host_sig;                             // this computer's hardware, as a benchmark is tied to it
  std::optional<std::string> encoder_backend;       // for example "nvenc"
  bool apple_silicon = false;
  std::uint32_t media_engines = 0;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> nvidia_driver;  // major, minor; also: a card is there
  std::uint32_t cpu_count = 0;
  double extra_mpx_s = 0;  // what the recording and the replay buffer add
  std::uint32_t extra_sessions = 0;
  bool extra_shared = false;
};

struct EncodeBudget {
  std::optional<double> limit_mpx_s;
  std::optional<std::string> note;
  std::optional<std::uint32_t> max_sessions;
  double extra_mpx_s = 0;
  std::uint32_t extra_sessions = 0;
  bool extra_shared = false;
  bool auto_quality = false;
  bool software = false;
  golive::BudgetSource source = golive::BudgetSource::Unknown;
  bool operator==(const EncodeBudget&) const = default;
};

// An NVIDIA encoder: by its id, by the Studio's backend, or by the card's driver when
// the id names no other family.
[[nodiscard]] bool is_nvenc_encoder(const StudioMachineInfo& info);

[[nodiscard]] StudioMachineInfo machine_info_of(const studio::StreamOutputInfo& info);
// The budget as the encode plan weighs it: the extra encodes run beside the plan's.
[[nodiscard]] golive::EncodeBudgetInput plan_budget_of(const EncodeBudget& budget);

[[nodiscard]] EncodeBudget estimate_encode_budget(const StudioMachineInfo& info,
                                                  const std::optional<studio::PersistedStudioBench>& bench,
                                                  bool auto_quality);

}  // namespace corvalith::engine
