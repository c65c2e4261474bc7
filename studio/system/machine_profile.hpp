// A short description of the computer, gathered once per process on first use and
// kept: its processor cores, its graphics adapter, the family of hardware video
// encoder that adapter suggests and the NVIDIA driver installed. Gathering probes
// the adapter and may run nvidia-smi, so callers ask from a blocking worker.
//
// Here the cores come from /proc/cpuinfo (one per distinct physical id and core
// id), the adapter from the engine's Vulkan probe, and the driver from nvidia-smi
// when it is installed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace corvalith::studio {

struct MachineProfile {
  std::string os;
  std::string gpu;
  std::string summary;  // os|cores=N|eng=none|be=…|gpu=…|nv=…
  std::optional<std::string> encoder_family;  // "nvenc", "qsv", "amf" or "hw"
  std::optional<std::uint32_t> eng;           // nothing fills it
  std::optional<std::pair<std::uint32_t, std::uint32_t>> nvidia_driver;
  std::uint32_t cores = 1;
};

[[nodiscard]] const MachineProfile& machine_profile();

// What the profile is made of, for the rules to be checked on their own.
struct AdapterFacts {
  std::string name;
  std::string driver;
  std::string driver_info;
  bool software = true;
};
[[nodiscard]] MachineProfile build_machine_profile(std::string os, std::uint32_t cores, const AdapterFacts& adapter,
                                                   const std::optional<std::string>& nvidia_smi_output);
// The first run of digits and dots whose first two numbers make a plausible NVIDIA
// driver version: major 300 to 9999, minor below 1000.
[[nodiscard]] std::optional<std::pair<std::uint32_t, std::uint32_t>> read_driver_version(std::string_view text);
// Distinct (physical id, core id) pairs of /proc/cpuinfo's text; 0 when it names none.
[[nodiscard]] std::uint32_t count_cores(std::string_view cpuinfo);

}  // namespace corvalith::studio
