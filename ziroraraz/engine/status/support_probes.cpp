/*
 * Asks the machine three unrelated things: which graphics adapter ranks best, which sound devices
 * the server lists, and whether a path opens as a plain file. The Vulkan instance and the sound
 * server connection are created and torn down inside each call, so no state is shared between
 * calls. A failed graphics probe gives the default description and a failed sound probe gives an
 * empty list; only the file probe tells the caller why it failed. The sound probe is the one that
 * waits on another process, so it runs against a deadline.
 */
#include "ziroraraz/engine/status/support_probes.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vulkan/vulkan.h>

namespace corvalith::ziroraraz {
namespace {

constexpr std::array<std::uint32_t, 4> kReportedRates{44'100, 48'000, 88'200, 96'000};
// One budget for the whole exchange, connecting included, not for each request.
constexpr int kServerAnswerMs = 3'000;

// Changes only the letters A to Z, whatever the locale; other bytes pass through as they are.
std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (auto& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string device_type_text(VkPhysicalDeviceType t) {
  switch (t) {
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return "IntegratedGpu";
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return "DiscreteGpu";
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return "VirtualGpu";
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return "Cpu";
    default: return "Other";
  }
}

// The high-performance preference: a card of its own first, software last.
int preference(VkPhysicalDeviceType t) {
  switch (t) {
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return 0;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return 1;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return 2;
    case VK_PHYSICAL_DEVICE_TYPE_OTHER: return 3;
    // Software adapters and any type unknown here rank last, but are still chosen when nothing
    // else exists.
    default: return 4;
  }
}

struct PulseDevices {
  std::optional<std::string> default_input;
  std::optional<std::string> default_output;
  std::vector<AudioDeviceInfo> inputs;
  std::vector<AudioDeviceInfo> outputs;
  // Replies still owed by the server. It is also 0 before anything was asked, so zero alone
  // doesn't mean finished.
  int pending = 0;
};

AudioDeviceInfo device_info(const char* kind, const char* name, const pa_sample_spec& spec) {
  AudioDeviceInfo d;
  d.kind = kind;
  d.name = name;
  // An invalid format keeps the device in the list, but without rate, channels or supported rates.
  if (pa_sample_spec_valid(&spec) != 0) {
    d.sample_rate_hz = spec.rate;
    // A device at 48000 Hz lists just 48000; one at 192000 Hz lists nothing, as that rate isn't
    // among the reported ones.
    d.channels = spec.channels;
    // The server runs each device at one rate of its own.
    d.supported_sample_rates_hz = supported_sample_rates({{spec.rate, spec.rate}});
  }
  return d;
}

// Sends three requests and returns before the answers are in; they arrive while the caller runs
// the loop. Each request must lower pending exactly once, through its last callback or, if it
// couldn't be sent, through done(). The struct must outlive the context, since the callbacks write
// into it.
void ask_server(pa_context* ctx, PulseDevices& out) {
  auto done = [](PulseDevices& d) { d.pending--; };
  out.pending = 3;
  if (auto* op = pa_context_get_server_info(
          ctx,
          [](pa_context*, const pa_server_info* info, void* user) {
            auto& d = *static_cast<PulseDevices*>(user);
            if (info != nullptr) {
              if (info->default_source_name != nullptr) d.default_input = info->default_source_name;
              if (info->default_sink_name != nullptr) d.default_output = info->default_sink_name;
            }
            // Counted even when info is null, or a refused request would keep the caller waiting
            // until the deadline.
            d.pending--;
          },
          &out)) {
    // Gives up only this reference; the request itself goes on.
    pa_operation_unref(op);
  } else {
    done(out);
  }
  if (auto* op = pa_context_get_source_info_list(
          ctx,
          [](pa_context*, const pa_source_info* info, int eol, void* user) {
            auto& d = *static_cast<PulseDevices*>(user);
            // Nonzero both at the end of the list and on an error. Either way no more entries
            // follow, and those already gathered stay.
            if (eol != 0) {
              d.pending--;
              return;
            }
            if (info != nullptr && info->name != nullptr) d.inputs.push_back(device_info("input", info->name, info->sample_spec));
          },
          &out)) {
    pa_operation_unref(op);
  } else {
    done(out);
  }
  if (auto* op = pa_context_get_sink_info_list(
          ctx,
          [](pa_context*, const pa_sink_info* info, int eol, void* user) {
            auto& d = *static_cast<PulseDevices*>(user);
            if (eol != 0) {
              d.pending--;
              return;
            }
            if (info != nullptr && info->name != nullptr) d.outputs.push_back(device_info("output", info->name, info->sample_spec));
          },
          &out)) {
    pa_operation_unref(op);
  } else {
    done(out);
  }
}

RegularFileError not_regular() {
  return {std::make_error_code(std::errc::invalid_argument), "not a regular file"};
}

RegularFileError system_error(int e) { return {std::error_code(e, std::generic_category()), std::strerror(e)}; }

}  // namespace

bool adapter_is_software(std::string_view device_type, std::string_view name) {
  if (device_type == "Cpu") return true;
  const auto lower = lower_ascii(name);
  for (const char* word : {"swiftshader", "llvmpipe", "softpipe", "basic render"}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

GpuAdapterInfo describe_gpu_adapter() {
  GpuAdapterInfo info;
  VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
  app.pApplicationName = "Corvalith";
  // Version 1.2 makes the driver properties queried below part of core Vulkan, so no extension has
  // to be enabled.
  app.apiVersion = VK_API_VERSION_1_2;
  VkInstanceCreateInfo create{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
  create.pApplicationInfo = &app;
  VkInstance instance = VK_NULL_HANDLE;
  if (vkCreateInstance(&create, nullptr, &instance) != VK_SUCCESS) return info;
  std::uint32_t count = 0;
  std::vector<VkPhysicalDevice> devices;
  // The usual two calls: the first gives the count, the second fills the list. If an adapter
  // appears in between, the second answers VK_INCOMPLETE, which is treated as a failure and clears
  // the list.
  if (vkEnumeratePhysicalDevices(instance, &count, nullptr) == VK_SUCCESS && count > 0) {
    devices.resize(count);
    if (vkEnumeratePhysicalDevices(instance, &count, devices.data()) != VK_SUCCESS) devices.clear();
    // The second call may lower count when an adapter has gone, so unfilled handles at the end are
    // cut off.
    devices.resize(std::min<std::size_t>(devices.size(), count));
  }
  std::optional<VkPhysicalDevice> chosen;
  int best = 99;
  for (auto d : devices) {
    VkPhysicalDeviceProperties p{};
    vkGetPhysicalDeviceProperties(d, &p);
    // Strictly less, so the first of equals wins. With integrated, discrete, discrete, best goes
    // 99, 1, 0 and the second adapter stays chosen.
    if (preference(p.deviceType) < best) {
      best = preference(p.deviceType);
      chosen = d;
    }
  }
  if (chosen) {
    VkPhysicalDeviceDriverProperties driver{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DRIVER_PROPERTIES};
    VkPhysicalDeviceProperties2 props{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2};
    // Chained so that the single query below fills both structures.
    props.pNext = &driver;
    vkGetPhysicalDeviceProperties2(*chosen, &props);
    info.name = props.properties.deviceName;
    info.backend = "Vulkan";
    info.device_type = device_type_text(props.properties.deviceType);
    info.driver = driver.driverName;
    info.driver_info = driver.driverInfo;
    info.is_software = adapter_is_software(info.device_type, info.name);
  }
  vkDestroyInstance(instance, nullptr);
  return info;
}

std::vector<std::uint32_t> supported_sample_rates(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& ranges) {
  std::vector<std::uint32_t> out;
  for (const auto& [low, high] : ranges) {
    for (auto rate : kReportedRates) {
      // Overlapping ranges add a rate once: 44100 to 48000 and 48000 to 96000 give all four rates,
      // with 48000 not repeated.
      if (rate >= low && rate <= high && std::ranges::find(out, rate) == out.end()) out.push_back(rate);
    }
  }
  std::ranges::sort(out);
  return out;
}

std::vector<AudioDeviceInfo> list_audio_devices() {
  PulseDevices found;
  pa_mainloop* loop = pa_mainloop_new();
  if (loop == nullptr) return {};
  pa_context* ctx = pa_context_new(pa_mainloop_get_api(loop), "Corvalith");
  bool answered = false;
  // The flag keeps this from starting a sound server where none is running; the probe then just
  // finds no devices.
  if (ctx != nullptr && pa_context_connect(ctx, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kServerAnswerMs);
    bool asked = false;
    while (std::chrono::steady_clock::now() < deadline) {
      // Doesn't block, so the deadline is checked again on each turn even if the server stays
      // silent.
      if (pa_mainloop_iterate(loop, 0, nullptr) < 0) break;
      const auto st = pa_context_get_state(ctx);
      if (st == PA_CONTEXT_FAILED || st == PA_CONTEXT_TERMINATED) break;
      if (st == PA_CONTEXT_READY && !asked) {
        asked = true;
        ask_server(ctx, found);
      }
      // Needs both conditions, because pending is still 0 while the connection is being set up.
      if (asked && found.pending == 0) {
        answered = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  if (ctx != nullptr) {
    // The context goes before the loop it runs on, and found is still alive if a callback fires
    // during the disconnect.
    pa_context_disconnect(ctx);
    pa_context_unref(ctx);
  }
  pa_mainloop_free(loop);
  // A partial answer is dropped rather than shown as if it were the full list.
  if (!answered) return {};
  std::vector<AudioDeviceInfo> out;
  for (auto& d : found.inputs) {
    // Matched by name before the entry is moved away; if the server named no default, no device is
    // marked.
    d.is_default = found.default_input && *found.default_input == d.name;
    out.push_back(std::move(d));
  }
  for (auto& d : found.outputs) {
    d.is_default = found.default_output && *found.default_output == d.name;
    out.push_back(std::move(d));
  }
  return out;
}

std::expected<UniqueFd, RegularFileError> open_regular_file(const std::string& path) {
  struct stat before{};
  // Looks at the link itself, not its target, so a link to a plain file is refused below.
  if (::lstat(path.c_str(), &before) != 0) return std::unexpected(system_error(errno));
  // Directories and links as the report asks, and pipes and devices too: a report
  // must never block on one or read from it.
  if (!S_ISREG(before.st_mode)) return std::unexpected(not_regular());
  // O_NONBLOCK matters if a pipe was swapped in after the look: a plain open would wait for a
  // writer. O_CLOEXEC keeps the descriptor out of programs started later.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!fd) {
    // O_NOFOLLOW answers ELOOP when a link was swapped in after the look.
    if (errno == ELOOP) return std::unexpected(not_regular());
    return std::unexpected(system_error(errno));
  }
  struct stat opened{};
  // Asks about the opened file, not the path, so nothing swapped in after the first look can pass
  // as a plain file.
  if (::fstat(fd.get(), &opened) != 0) return std::unexpected(system_error(errno));
  if (!S_ISREG(opened.st_mode)) return std::unexpected(not_regular());
  return fd;
}

}  // namespace corvalith::ziroraraz
