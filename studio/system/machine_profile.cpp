/*
 * Describes the machine by system, core count, graphics adapter, likely encoder family and NVIDIA
 * driver version, and joins these into one summary line. machine_profile gathers the raw facts
 * from /proc/cpuinfo, the adapter probe and, if needed, nvidia-smi, then passes them to
 * build_machine_profile, which touches nothing outside its arguments. The parsers likewise work on
 * plain text. The result is computed once and shared by later callers.
 */
#include "studio/system/machine_profile.hpp"

#include <charconv>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include <fmt/format.h>

#include "base/text/ascii.hpp"
#include "base/text/utf8.hpp"
#include "studio/system/program_output.hpp"
#include "ziroraraz/process/ffmpeg_location.hpp"
#include "ziroraraz/engine/status/support_probes.hpp"

namespace corvalith::studio {

namespace {

constexpr auto kNvidiaSmiLimit = std::chrono::seconds(5);

std::optional<std::uint32_t> number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  std::uint32_t v = 0;
  const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
  if (ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
  return v;
}

}  // namespace

// Scans for runs of digits and dots and returns the first two parts of the first run that looks
// like a driver version. From "NVIDIA 550.54.14" the run is "550.54.14", which gives {550, 54}.
std::optional<std::pair<std::uint32_t, std::uint32_t>> read_driver_version(std::string_view text) {
  std::size_t k = 0;
  while (k < text.size()) {
    const auto is_run = [&](char c) { return (c >= '0' && c <= '9') || c == '.'; };
    if (!is_run(text[k])) {
      ++k;
      continue;
    }
    std::size_t end = k;
    while (end < text.size() && is_run(text[end])) ++end;
    const auto run = text.substr(k, end - k);
    // Step past the run before judging it, so that each continue below still moves forward.
    k = end;
    const auto dot = run.find('.');
    if (dot == std::string_view::npos) continue;
    const auto second_end = run.find('.', dot + 1);
    const auto major = number(run.substr(0, dot));
    const auto minor = number(run.substr(dot + 1, second_end == std::string_view::npos ? std::string_view::npos
                                                                                        : second_end - dot - 1));
    // The bounds pass over other dotted numbers in the same text: "1.3.260" has a major of 1 and
    // the scan goes on.
    if (major && minor && *major >= 300 && *major <= 9999 && *minor < 1000) return std::pair{*major, *minor};
  }
  return std::nullopt;
}

// Counts distinct pairs of physical id and core id, so hardware threads on one core count once:
// eight processors with core ids 0 to 3 listed twice on one package give 4. Text without core ids
// gives 0.
std::uint32_t count_cores(std::string_view cpuinfo) {
  std::set<std::pair<std::string, std::string>> cores;
  std::string physical, core;
  std::istringstream lines{std::string(cpuinfo)};
  std::string line;
  while (std::getline(lines, line)) {
    const auto colon = line.find(':');
    // A line without a colon, such as the blank one between processors, ends a block. Both ids are
    // cleared so the next block cannot inherit them.
    if (colon == std::string::npos) {
      if (!core.empty()) cores.emplace(physical, core);
      physical.clear();
      core.clear();
      continue;
    }
    const auto key = std::string_view(line).substr(0, colon);
    const auto value = line.substr(colon + 1);
    if (key.starts_with("physical id")) physical = value;
    if (key.starts_with("core id")) core = value;
  }
  // The last block may end without a blank line after it.
  if (!core.empty()) cores.emplace(physical, core);
  return static_cast<std::uint32_t>(cores.size());
}

MachineProfile build_machine_profile(std::string os, std::uint32_t cores, const AdapterFacts& adapter,
                                     const std::optional<std::string>& nvidia_smi_output) {
  MachineProfile p;
  p.os = std::move(os);
  // The caller's count can be 0, since hardware_concurrency may return 0 when it does not know.
  p.cores = std::max<std::uint32_t>(cores, 1);
  p.gpu = adapter.name;
  const auto search = base::ascii_lower(adapter.name + " " + adapter.driver + " " + adapter.driver_info);
  const auto has = [&](std::string_view w) { return search.find(w) != std::string::npos; };
  // The order decides when several names match. An adapter with no known vendor gets "hw" if it is
  // a named, non-software one; otherwise the family stays unset.
  if (has("nvidia")) {
    p.encoder_family = "nvenc";
  } else if (has("intel")) {
    p.encoder_family = "qsv";
  } else if (has("amd") || has("radeon")) {
    p.encoder_family = "amf";
  } else if (!adapter.software && !adapter.name.empty()) {
    p.encoder_family = "hw";
  }
  if (has("nvidia")) {
    p.nvidia_driver = read_driver_version(adapter.driver_info);
    if (!p.nvidia_driver) p.nvidia_driver = read_driver_version(adapter.driver);
  }
  // The tool's answer fills in a version the adapter did not give. With an Intel adapter beside an
  // NVIDIA card the family stays "qsv" and the driver version is still recorded.
  if (!p.nvidia_driver && nvidia_smi_output) {
    p.nvidia_driver = read_driver_version(*nvidia_smi_output);
    if (p.nvidia_driver && !p.encoder_family) p.encoder_family = "nvenc";
  }
  // For example "linux|cores=8|eng=none|be=nvenc|gpu=NAME|nv=550.54", with NAME standing for the
  // adapter's name.
  p.summary = fmt::format("{}|cores={}|eng=none|be={}|gpu={}|nv={}", p.os, p.cores, p.encoder_family.value_or("none"),
                          p.gpu, p.nvidia_driver ? fmt::format("{}.{}", p.nvidia_driver->first, p.nvidia_driver->second)
                                                 : std::string("none"));
  return p;
}

const MachineProfile& machine_profile() {
  // The first call does the probing and may wait for nvidia-smi; a driver changed later is not
  // noticed until the process restarts.
  static const MachineProfile profile = [] {
    std::ifstream in("/proc/cpuinfo");
    std::stringstream text;
    text << in.rdbuf();
    std::uint32_t cores = count_cores(text.str());
    // The fallback counts hardware threads, so it can be higher than the number of cores.
    if (cores == 0) cores = std::thread::hardware_concurrency();
    const auto probe = ziroraraz::describe_gpu_adapter();
    const AdapterFacts adapter{probe.name, probe.driver, probe.driver_info, probe.is_software};
    std::optional<std::string> smi;
    const bool named_nvidia = base::ascii_lower(probe.name + probe.driver + probe.driver_info).find("nvidia") != std::string::npos;
    // Starting another program is skipped when the probe already names NVIDIA and gives a readable
    // version. Without PATH or the tool, smi stays empty.
    if (!named_nvidia || !read_driver_version(probe.driver_info + " " + probe.driver)) {
      if (const char* path = std::getenv("PATH")) {
        if (auto dir = ziroraraz::find_on_path(path, "nvidia-smi")) {
          smi = program_output(*dir / "nvidia-smi", {"--query-gpu=driver_version", "--format=csv,noheader"},
                               kNvidiaSmiLimit);
        }
      }
    }
    return build_machine_profile("linux", cores, adapter, smi);
  }();
  return profile;
}

}  // namespace corvalith::studio
