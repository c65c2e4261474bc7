// What the support report and the diagnostics view ask about the machine: the
// graphics adapter a new high-performance request would get, the sound devices with
// the rates they take, and log files or crash dumps opened only when they are plain
// files. Each call starts from nothing and keeps nothing.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "ziroraraz/process/child_process.hpp"

namespace corvalith::ziroraraz {

struct GpuAdapterInfo {
  std::string name;
  std::string backend = "None";  // "Vulkan" here; "None" without an adapter
  std::string device_type = "Other";
  std::string driver;
  std::string driver_info;
  bool is_software = true;
  friend bool operator==(const GpuAdapterInfo&, const GpuAdapterInfo&) = default;
};

// "Cpu", or a name holding swiftshader, llvmpipe, softpipe or basic render (any case).
[[nodiscard]] bool adapter_is_software(std::string_view device_type, std::string_view name);
[[nodiscard]] GpuAdapterInfo describe_gpu_adapter();

struct AudioDeviceInfo {
  std::string kind;  // "input" or "output"
  std::string name;
  bool is_default = false;
  std::optional<std::uint32_t> sample_rate_hz;
  std::optional<std::uint16_t> channels;
  std::vector<std::uint32_t> supported_sample_rates_hz;
  friend bool operator==(const AudioDeviceInfo&, const AudioDeviceInfo&) = default;
};

// Which of 44.1, 48, 88.2 and 96 kHz lie in the (min, max) ranges, ascending, once each.
[[nodiscard]] std::vector<std::uint32_t> supported_sample_rates(
    const std::vector<std::pair<std::uint32_t, std::uint32_t>>& ranges);
// Inputs first, then outputs, in the sound server's order; what can't be read is left out.
[[nodiscard]] std::vector<AudioDeviceInfo> list_audio_devices();

// A plain file opened for reading; directories, symbolic links, pipes and devices are
// refused with "not a regular file" (std::errc::invalid_argument), also when swapped
// in between the look and the open.
struct RegularFileError {
  std::error_code code;
  std::string text;
};
[[nodiscard]] std::expected<UniqueFd, RegularFileError> open_regular_file(const std::string& path);

}  // namespace corvalith::ziroraraz
