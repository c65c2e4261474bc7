// The audio-thread half of the strong noise removal: every block goes to the
// worker, and the cleaned samples come out once they are due; until then (and
// whenever the worker falls behind) the block goes out dry through a delay line
// of the same length, with crossfades at each change. It gives up for good when
// the worker never gets ready or stays too slow; the light removal then takes over.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "studio/services/denoise_shared.hpp"
#include "studio/services/sample_queue.hpp"
#include "ziroraraz/source/audio_filter.hpp"

namespace corvalith::studio {

// 1,920 samples of model delay plus 2,048 of room for the worker's lateness.
inline constexpr std::uint64_t kDenoiseLateness = 2'048;
inline constexpr std::uint64_t kDenoiseDryDelay = 3'968;
inline constexpr std::uint64_t kDenoiseDryHold = 6'144;
inline constexpr std::uint64_t kDenoiseJudgedWindow = 480'000;
inline constexpr std::uint64_t kDenoiseStepFade = 480;
inline constexpr auto kDenoiseReadyWithin = std::chrono::seconds(10);

using DenoiseClock = std::chrono::steady_clock;

struct Plugin {
  std::shared_ptr<DenoiseShared> shared;
  std::array<SampleQueue, 2> wet;
  std::uint64_t wet_at = 0;
  std::uint64_t wet_valid_from = 0;
  bool have_wet_stream = false;
  bool ever_wet = false;
  std::uint64_t out_at = 0;
  std::array<SampleQueue, 2> dry;
  std::array<std::vector<float>, 2> dry_scratch;
  bool was_wet = false;
  std::uint64_t dry_hold = 0;
  std::uint64_t judged = 0;
  std::uint64_t dry_run = 0;
  bool gave_up = false;
  bool failed_init = false;
  std::array<float, 2> last{};
  DenoiseClock::time_point made;
  DenoiseClock::duration ready_within = kDenoiseReadyWithin;
  std::uint32_t strength = 0;
};

// A plug-in over a worker's shared state: dry lines full of 3,968 silent samples.
[[nodiscard]] Plugin make_plugin(std::shared_ptr<DenoiseShared> shared, std::uint32_t strength,
                                 DenoiseClock::time_point made);

[[nodiscard]] std::uint64_t plugin_latency(const Plugin& p);

// A new strength for the worker (0 sent as 1, above 100 as 100); false once the
// worker failed or the plug-in gave up.
[[nodiscard]] bool set_plugin_strength(Plugin& p, std::uint32_t strength);

// One block, rewritten in place; false when the light removal should have it.
[[nodiscard]] bool process_plugin_block(Plugin& p, std::span<float> left, std::span<float> right,
                                        DenoiseClock::time_point now);

// The dry samples still held, for the light removal to continue from; none unless
// the plug-in ever went wet.
[[nodiscard]] std::optional<ziroraraz::BufferedSound> take_plugin_remainder(Plugin& p);

// Sets `stop` and wakes the worker; the plug-in keeps no hold on it afterwards.
void release_plugin(Plugin& p);

[[nodiscard]] std::string plugin_debug_form(const Plugin& p);

}  // namespace corvalith::studio
